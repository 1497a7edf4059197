"""Helpers for the notification end-to-end tests: a notification server on the
test's session bus (python3-dbusmock's daemon, or a bus with no server at
all), the workbench page driven through its test plans, and the X window
state as a window manager records it.

Builds on tests/e2e/app/app_driver.py, which it puts on the import path.
Runs under /usr/bin/python3 inside tests/e2e/lib/run-headless.sh."""

import os
import plistlib
import signal
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app"))

import gi  # noqa: E402

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from app_driver import App, running, wait_for  # noqa: E402

NOTIFICATIONS = "org.freedesktop.Notifications"
NOTIFICATIONS_PATH = "/org/freedesktop/Notifications"
MOCK_INTERFACE = "org.freedesktop.DBus.Mock"


def bundle_identifier(bundle):
    with open(os.path.join(bundle, "Contents", "Info.plist"), "rb") as file:
        return plistlib.load(file)["CFBundleIdentifier"]


def _call(connection, name, path, interface, method, args=None, reply=None, timeout_ms=5000):
    answer = connection.call_sync(name, path, interface, method, args,
                                  GLib.VariantType(reply) if reply else None,
                                  Gio.DBusCallFlags.NO_AUTO_START, timeout_ms, None)
    return answer.unpack() if answer is not None else None


def name_has_owner(connection, name):
    return _call(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus", "NameHasOwner", GLib.Variant("(s)", (name,)),
                 "(b)")[0]


def stop_process(proc):
    if proc.poll() is None:
        proc.kill()
    proc.wait()


class NotificationDaemon:
    """python3-dbusmock's notification daemon on the session bus. It answers
    Notify with ids 1, 2, ... (or with the id a call replaces) and records
    every call; the test plays the user's clicks through its EmitSignal."""

    def __init__(self, capabilities="actions body body-markup"):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(
            ["/usr/bin/python3", "-m", "dbusmock", "--template", "notification_daemon",
             "-p", f'{{"capabilities": "{capabilities}"}}'],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)

        def owned():
            if self.proc.poll() is not None:
                self.log.seek(0)
                raise AssertionError(f"dbusmock ended early:\n{self.log.read().decode()}")
            return name_has_owner(self.bus, NOTIFICATIONS)
        wait_for(f"dbusmock to own {NOTIFICATIONS}", owned, timeout=15)

    def stop(self):
        stop_process(self.proc)
        self.log.close()

    def _mock(self, method, args=None, reply=None):
        return _call(self.bus, NOTIFICATIONS, NOTIFICATIONS_PATH, MOCK_INTERFACE, method, args,
                     reply)

    def notify_calls(self):
        """Every Notify call so far, oldest first, as a dict of its arguments."""
        names = ("app_name", "replaces_id", "app_icon", "summary", "body", "actions", "hints",
                 "expire_timeout")
        calls = self._mock("GetCalls", reply="(a(tsav))")[0]
        return [dict(zip(names, args)) for _, method, args in calls if method == "Notify"]

    def _emit(self, signal, signature, values):
        args = [GLib.Variant(kind, value) for kind, value in zip(signature, values)]
        self._mock("EmitSignal", GLib.Variant("(sssav)", (NOTIFICATIONS, signal, signature, args)))

    def click(self, notification_id):
        """What the server sends when the user clicks the notification itself."""
        self._emit("ActionInvoked", "us", (notification_id, "default"))

    def dismiss(self, notification_id):
        """What the server sends when the user closes the notification (reason 2)."""
        self._emit("NotificationClosed", "uu", (notification_id, 2))


BARE_BUS_CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir={folder}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


class BareSessionBus:
    """A session bus that starts no services on demand: with a notification
    server installed (dunst brings a D-Bus activation file), the usual session
    bus would start it at the first call and the desktop would not be one
    without a server."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="tovin-bus-")
        config = os.path.join(self.folder, "bus.conf")
        with open(config, "w") as file:
            file.write(BARE_BUS_CONFIG.format(folder=self.folder))
        self.proc = subprocess.Popen(
            ["/usr/bin/dbus-daemon", f"--config-file={config}", "--nofork", "--nopidfile",
             "--print-address=1"],
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        os.set_blocking(self.proc.stdout.fileno(), False)
        line = b""

        def address():
            nonlocal line
            line += self.proc.stdout.read() or b""
            return b"\n" in line or self.proc.poll() is not None
        wait_for("the bare bus's address", address, timeout=10)
        self.address = line.split(b"\n", 1)[0].decode()
        if not self.address:
            raise AssertionError("dbus-daemon printed no address")
        self.connection = Gio.DBusConnection.new_for_address_sync(
            self.address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
            | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def stop(self):
        self.connection.close_sync(None)
        stop_process(self.proc)
        self.proc.stdout.close()
        for entry in os.listdir(self.folder):
            os.unlink(os.path.join(self.folder, entry))
        os.rmdir(self.folder)


class Page:
    """The workbench page in "main", seen through the gateway's report list."""

    def __init__(self, gateway):
        self.gateway = gateway
        self.plans = 0
        self.load = gateway.wait_report("the page's load report", lambda r: r.get("kind") == "load")
        # The page asks for the permission state on load; wait for it so that
        # no later plan's reports get mixed up with it.
        self.first_status = self.wait_after(0, "the page's first notification_status",
                                            command="notification_status")

    def mark(self):
        """A position in the report list; reports after it are new."""
        return len(self.gateway.reports())

    def wait_after(self, mark, what, command=None, kind="command", timeout=30.0):
        def find():
            try:
                reports = self.gateway.reports()[mark:]
            except OSError:
                return None
            return next((r for r in reports if r.get("kind") == kind
                         and (command is None or r.get("command") == command)), None)
        return wait_for(what, find, timeout)

    def reports_after(self, mark, kind):
        return [r for r in self.gateway.reports()[mark:] if r.get("kind") == kind]

    def run(self, *steps, timeout=30.0):
        """Runs `steps` as one plan and answers the reports of its command
        steps, in order. The page reports each command before it takes the
        next step, and the plan's end after the last."""
        self.plans += 1
        plan_id = f"plan-{self.plans}"
        mark = self.mark()
        self.gateway.run_plan(plan_id, list(steps))
        self.wait_after(mark, f"the end of {plan_id}", kind="plan-done", timeout=timeout)
        reports = self.gateway.reports()[mark:]
        end = next(i for i, r in enumerate(reports)
                   if r.get("kind") == "plan-done" and r.get("id") == plan_id)
        return [r for r in reports[:end] if r.get("kind") == "command"]

    def command(self, name, args=None):
        """Runs one command and answers its (ok, value)."""
        [report] = self.run({"command": name, "args": args or {}})
        return report["ok"], report["value"]


def open_workbench(test, bundle, home, env=None):
    """Launches the bundle and answers its page once it has loaded. The test's
    cleanups stop the application, then its gateway; the local service goes
    with `home`."""
    app = App(bundle, home, env=env)
    gateways = []
    test.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in gateways if running(pid)])
    test.addCleanup(app.stop)
    gateway = app.gateway()
    gateways.append(gateway.pid)
    return Page(gateway)


def post_args(tag, title="新消息", body="你好", target=None):
    return {"tag": tag, "title": title, "body": body, "target": target}


def x_display():
    from Xlib import display
    return display.Display()


class WindowState:
    """A top-level window as the window manager describes it: WM_STATE
    (1 normal, 3 iconic), _NET_WM_STATE and the root's _NET_ACTIVE_WINDOW."""

    def __init__(self, window_id):
        self.display = x_display()
        self.window = self.display.create_resource_object("window", int(window_id))
        self.root = self.display.screen().root
        self._atoms = {}

    def atom(self, name):
        if name not in self._atoms:
            self._atoms[name] = self.display.intern_atom(name)
        return self._atoms[name]

    def _property(self, window, name, kind):
        value = window.get_full_property(self.atom(name), kind)
        return list(value.value) if value is not None else []

    def wm_state(self):
        values = self._property(self.window, "WM_STATE", self.atom("WM_STATE"))
        return values[0] if values else None

    def net_states(self):
        from Xlib import Xatom
        return {self.display.get_atom_name(a)
                for a in self._property(self.window, "_NET_WM_STATE", Xatom.ATOM)}

    def active_window(self):
        from Xlib import Xatom
        values = self._property(self.root, "_NET_ACTIVE_WINDOW", Xatom.WINDOW)
        return values[0] if values else None

    def snapshot(self):
        return {"wm_state": self.wm_state(),
                "hidden": "_NET_WM_STATE_HIDDEN" in self.net_states(),
                "active": self.active_window() == self.window.id}

    def close(self):
        self.display.close()


class WindowManager:
    """Openbox on the test's display, for the tests that need windows to be
    minimized and brought back (without a window manager, iconify does
    nothing under Xvfb)."""

    def __init__(self):
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen(["/usr/bin/openbox", "--sm-disable"],
                                     stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT)
        display = x_display()
        try:
            root = display.screen().root
            check = display.intern_atom("_NET_SUPPORTING_WM_CHECK")

            def running():
                if self.proc.poll() is not None:
                    raise AssertionError(f"openbox ended early:\n{self.output()}")
                display.sync()
                return root.get_full_property(check, 0) is not None
            wait_for("openbox to manage the screen", running, timeout=15)
        finally:
            display.close()

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def stop(self):
        stop_process(self.proc)
        self.log.close()


def wait_until(what, condition, timeout=10.0):
    """Like wait_for, but says what it saw last when time runs out."""
    last = [None]

    def check():
        ok, last[0] = condition()
        return ok
    try:
        return wait_for(what, check, timeout)
    except AssertionError as error:
        raise AssertionError(f"{error}; last seen: {last[0]}") from None
