"""A click on a notification while the workbench window is minimized brings
the window back, active, and tells the page. Needs a window manager
(openbox), which this test runs on its private display.

  tests/e2e/lib/run-headless.sh /usr/bin/python3 tests/e2e/notifications/test_minimized_click.py <Tovin.app>
"""

import os
import subprocess
import sys
import unittest

from notify_driver import (NotificationDaemon, WindowManager, WindowState, open_workbench,
                           post_args, wait_until)
from app_driver import Home, wait_for, windows_named

BUNDLE = None


class MinimizedWorkbench(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.cleanup)
        manager = WindowManager()
        self.addCleanup(manager.stop)
        daemon = NotificationDaemon()
        self.addCleanup(daemon.stop)
        self.daemon = daemon

    def test_a_click_restores_and_activates_main(self):
        page = open_workbench(self, BUNDLE, self.home)
        [main] = wait_for("the workbench window alone", lambda: (
            (w := windows_named("Tovin")) and len(w) == 1 and w))
        window = WindowState(main)
        self.addCleanup(window.close)
        wait_until("openbox to show main", lambda: (
            (s := window.snapshot())["wm_state"] == 1 and not s["hidden"], s))

        self.assertEqual(page.command("notification_post", post_args("m", target={"n": 1})),
                         (True, None))
        subprocess.run(["xdotool", "windowminimize", "--sync", main], check=True, timeout=10)
        wait_until("main to be minimized", lambda: (
            (s := window.snapshot())["wm_state"] == 3 and s["hidden"] and not s["active"], s))

        mark = page.mark()
        self.daemon.click(1)
        page.wait_after(mark, "the page's tovin-notification-open", kind="event")
        # The application asks for the window back before it tells the page,
        # but the window manager restores it on its own time: the page may
        # still have been hidden when the event reached it.
        wait_until("main to be shown and active", lambda: (
            (s := window.snapshot()) == {"wm_state": 1, "hidden": False, "active": True}, s),
            timeout=5)
        taken = page.wait_after(mark, "the page's take after the event",
                                command="notification_take_target")
        self.assertEqual((taken["ok"], taken["value"]), (True, {"n": 1}))


if __name__ == "__main__":
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
