"""End-to-end: start-up failures reach the loading page's status line, read
through AT-SPI the way assistive technology sees the page.

  NO_AT_BRIDGE=0 tests/e2e/lib/run-headless.sh /usr/bin/python3 \
      tests/e2e/app/test_loading_page.py <Tovin.app>
"""

import os
import sys
import tempfile
import unittest

from app_driver import App, Home, element_text, wait_for

BUNDLE = None
FIRST_TEXT = "正在启动本地服务…"


class LoadingPage(unittest.TestCase):
    def interpreter(self, body):
        fd, path = tempfile.mkstemp(prefix="tovin-python-", dir=self.home.root)
        with os.fdopen(fd, "w") as script:
            script.write("#!/bin/sh\n" + body + "\n")
        os.chmod(path, 0o755)
        return path

    def setUp(self):
        self.home = Home()
        self.addCleanup(self.home.cleanup)

    def test_failures_replace_the_first_text(self):
        cases = [
            # Fails at once, long before the page could have loaded.
            ("missing interpreter", "/nonexistent/python3",
             "无法启动本地服务（/nonexistent/python3）：No such file or directory (os error 2)"),
            # Fails after the page is surely there.
            ("service exits", self.interpreter("sleep 2; exit 2"),
             "本地服务启动失败（exit status: 2），请在终端运行 tovin serve 查看原因"),
        ]
        for name, python, text in cases:
            with self.subTest(name):
                env = {"TOVIN_PYTHON": python}
                app = App(BUNDLE, self.home, env=env)
                try:
                    wait_for("the loading window", lambda: app.windows("Tovin"))
                    shown = wait_for("a failure text in the status line",
                                     lambda: (t := element_text("state")) not in (None, FIRST_TEXT)
                                     and t, timeout=15)
                    self.assertEqual(shown, text)
                    self.assertIsNone(app.proc.poll(), "the application stays open")
                finally:
                    app.stop()


if __name__ == "__main__":
    BUNDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
