"""The workbench's notifications with a real notification server, dunst, as a
user meets them: the page's form posts one, a left click on dunst's popup
opens it, and the page shows the clicked target. Screenshots of both moments
go to the folder given second.

  tests/e2e/lib/run-headless.sh /usr/bin/python3 tests/e2e/notifications/test_dunst.py <Tovin.app> <folder>
"""

import os
import subprocess
import sys
import tempfile
import time
import unittest

from notify_driver import NOTIFICATIONS, name_has_owner, open_workbench, stop_process
from app_driver import Home, wait_for
from headless_demo import screenshot
from gi.repository import Gio

BUNDLE = None
SHOTS = None

# Debian's stock dunstrc closes a notification on a left click and opens it
# on a middle click; this one opens it on a left click, as most desktops do,
# and keeps it on screen until it is clicked.
DUNSTRC = """[global]
    font = Noto Sans CJK SC 11
    width = 380
    origin = top-right
    offset = 24x24
    frame_width = 2
    padding = 10
    horizontal_padding = 12
    mouse_left_click = do_action, close_current
    mouse_middle_click = close_current
    mouse_right_click = close_current
[urgency_normal]
    background = "#1f2937"
    foreground = "#f9fafb"
    timeout = 0
"""


def dunst_windows():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Dunst"],
                           capture_output=True, text=True)
    return found.stdout.split()


def geometry(window):
    shell = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                           capture_output=True, text=True, check=True).stdout
    values = dict(line.split("=", 1) for line in shell.split())
    return (int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


class WithDunst(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.cleanup)
        config = tempfile.NamedTemporaryFile("w", suffix=".dunstrc", delete=False)
        self.addCleanup(os.unlink, config.name)
        with config:
            config.write(DUNSTRC)
        self.log = tempfile.TemporaryFile()
        self.addCleanup(self.log.close)
        dunst = subprocess.Popen(["/usr/bin/dunst", "-config", config.name],
                                 stdin=subprocess.DEVNULL, stdout=self.log,
                                 stderr=subprocess.STDOUT)
        self.addCleanup(stop_process, dunst)
        bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def owned():
            if dunst.poll() is not None:
                self.log.seek(0)
                raise AssertionError(f"dunst ended early:\n{self.log.read().decode()}")
            return name_has_owner(bus, NOTIFICATIONS)
        wait_for(f"dunst to own {NOTIFICATIONS}", owned, timeout=15)

    def test_a_left_click_on_the_popup_opens_the_target(self):
        page = open_workbench(self, BUNDLE, self.home)
        mark = page.mark()
        # The page's own buttons: ask for the permission, then send the form.
        page.run({"click": "request-permission"})
        page.wait_after(mark, "the permission's new state", command="notification_status")
        page.run({"click": "post-submit"})
        posted = page.wait_after(mark, "the form's post", command="notification_post")
        self.assertEqual((posted["ok"], posted["value"]), (True, None))
        sent = posted["args"]["target"]

        [popup] = wait_for("dunst's popup", dunst_windows, timeout=10)
        time.sleep(0.5)  # the popup and the page's new status paint a moment later
        screenshot(os.path.join(SHOTS, "dunst-popup.png"))

        x, y, width, height = geometry(popup)
        mark = page.mark()
        subprocess.run(["xdotool", "mousemove", "--sync", str(x + width // 2),
                        str(y + height // 2), "click", "1"], check=True, timeout=10)
        page.wait_after(mark, "the page's tovin-notification-open", kind="event")
        taken = page.wait_after(mark, "the page's take after the event",
                                command="notification_take_target")
        self.assertEqual((taken["ok"], taken["value"]), (True, sent))
        self.assertEqual((sent["kind"], sent["id"]), ("sample", 1))
        wait_for("the popup to close", lambda: not dunst_windows(), timeout=10)
        time.sleep(0.5)
        screenshot(os.path.join(SHOTS, "dunst-clicked.png"))


if __name__ == "__main__":
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    SHOTS = os.path.abspath(sys.argv.pop(1))
    os.makedirs(SHOTS, exist_ok=True)
    unittest.main(verbosity=2)
