"""Body of headless-demo.sh, run on the private display: launch in demo mode,
wait for the workbench window, screenshot the root window, stop everything."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from app_driver import children_of, processes_with, running, wait_for, windows_named

TITLE = "Tovin（演示）"


def screenshot(path, timeout=15.0):
    """WebKit paints a moment after the page is ready: retry until the
    picture has more than one colour."""
    deadline = time.monotonic() + timeout
    while True:
        subprocess.run(["import", "-window", "root", path], check=True)
        colours = subprocess.run(["identify", "-format", "%k", path], capture_output=True,
                                 text=True).stdout.strip()
        if colours.isdigit() and int(colours) > 1 or time.monotonic() > deadline:
            return
        time.sleep(0.2)


def main():
    executable, path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    home = tempfile.mkdtemp(prefix="tovin-demo-home-")
    data = os.path.join(home, "data")
    env = dict(os.environ, HOME=home, TOVIN_DATA=data,
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    app = subprocess.Popen([executable, "--demo"], env=env, stdin=subprocess.DEVNULL)
    shown = False
    try:
        loading = wait_for("the loading window", lambda: windows_named(TITLE), timeout=30)
        try:
            wait_for("the workbench window",
                     lambda: (w := windows_named(TITLE)) and w != loading, timeout=60)
            shown = True
            time.sleep(1.0)  # let the page finish its first requests
        except AssertionError as error:
            print(f"headless-demo: {error}; the screenshot shows the loading window",
                  file=sys.stderr)
        screenshot(path)
        print(path)
    finally:
        gateways = [pid for pid in children_of(app.pid)]
        if app.poll() is None:
            app.terminate()
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        for pid in gateways + processes_with("tovin.cli", data):
            if running(pid):
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
        shutil.rmtree(home, ignore_errors=True)
    return 0 if shown else 1


if __name__ == "__main__":
    sys.exit(main())
