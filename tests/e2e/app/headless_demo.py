"""Body of headless-demo.sh, run on the private display: launch in demo mode,
wait for the workbench window to open and paint, screenshot the root window,
stop everything."""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from app_driver import children_of, processes_with, running, wait_for, windows_named

TITLE = "Tovin（演示）"


class AppEnded(Exception):
    pass


def while_running(app, condition):
    """`condition`, but a wait on it ends at once when the application has
    ended: a window it never opened is not worth waiting for."""
    def check():
        value = condition()
        if not value and app.poll() is not None:
            raise AppEnded(f"the application ended with exit status {app.returncode}")
        return value
    return check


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


def picture(window, path):
    """Captures `window` into `path`; answers its number of colours and its
    pixels' signature, (0, "") when the window could not be read."""
    if subprocess.run(["import", "-window", window, path]).returncode != 0:
        return 0, ""
    seen = subprocess.run(["identify", "-format", "%k %#", path], capture_output=True,
                          text=True).stdout.split()
    return (int(seen[0]), seen[1]) if len(seen) == 2 and seen[0].isdigit() else (0, "")


def wait_until_painted(app, window, timeout=30.0):
    """WebKit paints a while after the window is mapped, and the page changes
    again when its first requests come back: waits until the workbench shows
    more than one colour and two pictures in a row are the same. Answers
    whether it showed more than one colour at all; a page that never stops
    changing is taken as it is when the time is up."""
    scratch = tempfile.mkstemp(prefix="tovin-demo-probe-", suffix=".png")[1]
    last = None
    painted = False

    def settled():
        nonlocal last, painted
        current = picture(window, scratch)
        painted = painted or current[0] > 1
        done = current[0] > 1 and current == last
        last = current
        return done
    try:
        wait_for("the workbench to paint", while_running(app, settled), timeout=timeout,
                 interval=0.25)
    except AssertionError:
        print("headless-demo: " + ("the workbench kept changing; the screenshot shows it as it is"
                                   if painted else "the workbench stayed blank"), file=sys.stderr)
    finally:
        os.unlink(scratch)
    return painted


def main():
    executable, path = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    home = tempfile.mkdtemp(prefix="tovin-demo-home-")
    data = os.path.join(home, "data")
    env = dict(os.environ, HOME=home, TOVIN_DATA=data,
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    app = subprocess.Popen([executable, "--demo"], env=env, stdin=subprocess.DEVNULL)
    shown = False
    try:
        loading = wait_for("the loading window", while_running(app, lambda: windows_named(TITLE)),
                           timeout=30)
        try:
            # The workbench opens before the loading window closes; wait for the
            # one window left, so that the loading window is in no picture.
            workbench = wait_for(
                "the workbench window",
                while_running(app, lambda: (w := windows_named(TITLE)) and len(w) == 1
                              and w != loading and w), timeout=60)
            shown = wait_until_painted(app, workbench[0])
        except AssertionError as error:
            print(f"headless-demo: {error}; the screenshot shows the loading window",
                  file=sys.stderr)
        screenshot(path)
        print(path)
    except AppEnded as error:
        print(f"headless-demo: {error}; no screenshot", file=sys.stderr)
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
