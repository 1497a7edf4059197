"""End-to-end tests of the built Tovin.app in real WebKitGTK under Xvfb.

  tests/e2e/lib/run-headless.sh /usr/bin/python3 tests/e2e/app/test_app.py <Tovin.app>
"""

import os
import sys
import unittest

from app_driver import App, Home, OtherOrigin, running, wait_for, windows_named

BUNDLE = None
DEFAULTS = {"enabled": True, "everything": False, "muteNewMessages": False}
NOT_ALLOWED = "Command notification_take_target not allowed by ACL"


def load_report(gateway):
    return gateway.wait_report("the workbench page's load report",
                               lambda r: r.get("kind") == "load")


def command_report(gateway, command, args=None):
    return gateway.wait_report(
        f"the page's report of {command}",
        lambda r: r.get("kind") == "command" and r.get("command") == command
        and (args is None or r.get("args") == args))


class Workbench(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.cleanup)

    def launch(self, *args):
        app = App(BUNDLE, self.home, args)
        self.addCleanup(app.stop)
        return app

    def quit_by_update(self, app, gateway):
        gateway.post("/__test__/update-ready")
        self.assertEqual(app.wait(), 0, app.output())
        wait_for("the gateway to be reaped", lambda: not running(gateway.pid), timeout=5)

    def test_two_launches_share_preferences_and_the_local_service(self):
        other = OtherOrigin()
        self.addCleanup(other.close)

        app = self.launch()
        loading = wait_for("the loading window", lambda: app.windows("Tovin"))
        gateway = app.gateway()
        seen = load_report(gateway)
        self.assertEqual(seen["origin"], gateway.origin)
        self.assertTrue(seen["hasBridge"])
        self.assertEqual(seen["preferences"], DEFAULTS)
        # The loading window has given way to one workbench window.
        workbench = wait_for("one window other than the loading window",
                             lambda: (w := app.windows("Tovin")) and len(w) == 1
                             and w != loading and w)
        self.assertEqual(len(workbench), 1)

        gateway.run_plan("first", [
            {"command": "notification_take_target"},
            {"command": "notification_set_preference",
             "args": {"name": "muteNewMessages", "value": True}},
            {"command": "notification_set_preference", "args": {"name": "sound", "value": True}},
            {"navigate": other.address},
        ])
        taken = command_report(gateway, "notification_take_target")
        self.assertEqual((taken["ok"], taken["value"]), (True, None))
        stored = command_report(gateway, "notification_set_preference",
                                {"name": "muteNewMessages", "value": True})
        self.assertEqual((stored["ok"], stored["value"]), (True, None))
        unknown = command_report(gateway, "notification_set_preference",
                                 {"name": "sound", "value": True})
        self.assertEqual((unknown["ok"], unknown["value"]), (False, "未知的通知设置"))

        # Another origin in "main": no injected object, and its calls are refused.
        wait_for("the other origin's report", lambda: other.reports)
        self.assertEqual(other.reports[0]["origin"], other.address.rsplit("/", 1)[0])
        self.assertFalse(other.reports[0]["hasBridge"])
        self.assertTrue(other.reports[0]["hasInvoke"])
        self.assertEqual((other.reports[0]["ok"], other.reports[0]["value"]),
                         (False, NOT_ALLOWED))

        services = wait_for("the local service", self.home.services)
        self.assertEqual(len(services), 1)
        self.quit_by_update(app, gateway)
        self.assertTrue(running(services[0]), "the local service must outlive the application")

        # The next launch reuses the service and shows the stored preference.
        app = self.launch()
        gateway = app.gateway()
        seen = load_report(gateway)
        self.assertEqual(seen["preferences"], dict(DEFAULTS, muteNewMessages=True))
        self.assertEqual(self.home.services(), services)
        self.quit_by_update(app, gateway)

    def test_demo_mode_marks_the_window_title(self):
        app = self.launch("--demo")
        wait_for("the demo window", lambda: app.windows("Tovin（演示）"))
        self.assertEqual(windows_named("Tovin"), [])
        gateway = app.gateway()
        self.assertTrue(load_report(gateway)["hasBridge"])
        wait_for("one demo window", lambda: len(app.windows("Tovin（演示）")) == 1)
        self.quit_by_update(app, gateway)


if __name__ == "__main__":
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
