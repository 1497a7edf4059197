"""End-to-end tests of the workbench's desktop notifications: the built
Tovin.app in real WebKitGTK under Xvfb, its page driven through test plans,
and python3-dbusmock's notification daemon as the server.

  tests/e2e/lib/run-headless.sh /usr/bin/python3 tests/e2e/notifications/test_notifications.py <Tovin.app>
"""

import json
import os
import sys
import time
import unittest

from notify_driver import (BareSessionBus, NotificationDaemon, bundle_identifier, open_workbench,
                           post_args)
from app_driver import Home

BUNDLE = None
NO_SERVICE = "没有可用的桌面通知服务"


def compact(value):
    # The reports keep the members in the order the page's JSON had them.
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False)


class Notifications(unittest.TestCase):
    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.cleanup)

    def open_workbench(self, env=None):
        return open_workbench(self, BUNDLE, self.home, env)

    def start_with_daemon(self):
        daemon = NotificationDaemon()
        self.addCleanup(daemon.stop)
        return daemon, self.open_workbench()

    def test_permission_post_and_click(self):
        daemon, page = self.start_with_daemon()
        self.assertEqual((page.first_status["ok"], page.first_status["value"]), (True, "default"))
        request, status = page.run({"command": "notification_request"},
                                   {"command": "notification_status"})
        self.assertEqual((request["ok"], request["value"]), (True, None))
        self.assertEqual((status["ok"], status["value"]), (True, "granted"))

        # Members in the order b, a: the stored target lists them sorted.
        args = post_args("chat-7", "新消息 <小组>", "<b>张三</b> & 李四：明天见", {"b": 2, "a": 1})
        self.assertEqual(page.command("notification_post", args), (True, None))
        [call] = daemon.notify_calls()
        self.assertEqual(
            (call["app_name"], call["replaces_id"], call["summary"], call["body"]),
            ("Tovin", 0, "新消息 <小组>", "&lt;b&gt;张三&lt;/b&gt; &amp; 李四：明天见"))
        self.assertIn("default", call["actions"][0::2])
        self.assertEqual(len(call["actions"]) % 2, 0, call["actions"])
        self.assertEqual(call["hints"].get("desktop-entry"), bundle_identifier(BUNDLE))
        self.assertIn("sound-name", call["hints"])
        self.assertEqual(call["expire_timeout"], -1)

        mark = page.mark()
        daemon.click(1)
        page.wait_after(mark, "the page's tovin-notification-open", kind="event")
        taken = page.wait_after(mark, "the page's take after the event",
                                command="notification_take_target")
        self.assertTrue(taken["ok"], taken)
        self.assertEqual(compact(taken["value"]), '{"a":1,"b":2}')
        self.assertEqual(page.command("notification_take_target"), (True, None))
        self.assertEqual(len(page.reports_after(mark, "event")), 1)

    def test_a_dismissal_stores_nothing(self):
        daemon, page = self.start_with_daemon()
        mark = page.mark()
        self.assertEqual(page.command("notification_post", post_args("a", target={"n": 1})),
                         (True, None))
        daemon.dismiss(1)
        # The server sent the dismissal before it answered this post, and the
        # application reads both in order: by the time the post is answered
        # the dismissal has been handled.
        answers = page.run({"command": "notification_post", "args": post_args("b")},
                           {"command": "notification_take_target"})
        self.assertEqual([(r["ok"], r["value"]) for r in answers], [(True, None), (True, None)])
        self.assertEqual(page.reports_after(mark, "event"), [])

    def test_posts_with_one_tag_replace_each_other(self):
        daemon, page = self.start_with_daemon()
        posts = page.run(
            {"command": "notification_post", "args": post_args("chat", "第一条", target="first")},
            {"command": "notification_post", "args": post_args("chat", "第二条", target="second")},
            {"command": "notification_post", "args": post_args("other", "另一条", target=3)})
        self.assertEqual([(r["ok"], r["value"]) for r in posts], [(True, None)] * 3)
        calls = daemon.notify_calls()
        self.assertEqual([(c["summary"], c["replaces_id"]) for c in calls],
                         [("第一条", 0), ("第二条", 1), ("另一条", 0)])

        # The server still shows the replacement under the first id; a click
        # on it opens the replacement's target.
        mark = page.mark()
        daemon.click(1)
        taken = page.wait_after(mark, "the page's take after the event",
                                command="notification_take_target")
        self.assertEqual((taken["ok"], taken["value"]), (True, "second"))

    def test_without_a_notification_service_request_is_refused(self):
        bus = BareSessionBus()
        self.addCleanup(bus.stop)
        page = self.open_workbench(env={"DBUS_SESSION_BUS_ADDRESS": bus.address})
        started = time.monotonic()
        answers = page.run({"command": "notification_request"},
                           {"command": "notification_status"},
                           {"command": "notification_post", "args": post_args("x")},
                           timeout=20)
        self.assertLess(time.monotonic() - started, 15)
        self.assertEqual([(r["ok"], r["value"]) for r in answers[:2]],
                         [(False, NO_SERVICE), (True, "default")])
        post = answers[2]
        self.assertFalse(post["ok"], post)
        self.assertIn("org.freedesktop.Notifications", post["value"])


if __name__ == "__main__":
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
