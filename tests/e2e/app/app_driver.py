"""Helpers for end-to-end tests of the built bundle: launching it with a
private home, finding its children through /proc, reading the page's own
reports from the sample gateway, and looking at X windows.

Runs under /usr/bin/python3 inside tests/e2e/lib/run-headless.sh."""

import http.server
import json
import os
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.request


def wait_for(what, condition, timeout=30.0, interval=0.05):
    """Polls `condition` until it answers something truthy, which it returns."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def windows_named(name):
    """Ids of the mapped top-level windows whose title is exactly `name`."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{name}$"],
                           capture_output=True, text=True)
    return sorted(found.stdout.split())


def _read(path, mode="r"):
    try:
        with open(path, mode) as file:
            return file.read()
    except OSError:
        return None


def process_state(pid):
    """The /proc state letter ("S", "Z", ...), or None when the pid is gone."""
    stat = _read(f"/proc/{pid}/stat")
    if stat is None:
        return None
    return stat[stat.rindex(")") + 2]


def running(pid):
    return process_state(pid) not in (None, "Z")


def _cmdline(pid):
    raw = _read(f"/proc/{pid}/cmdline", "rb")
    return raw.split(b"\0")[:-1] if raw else []


def children_of(pid):
    result = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            stat = _read(f"/proc/{entry}/stat")
            if stat and int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
                result.append(int(entry))
    return result


def processes_with(module, data_dir):
    """Pids running `python -m <module>` with TOVIN_DATA equal to `data_dir`."""
    wanted = f"TOVIN_DATA={data_dir}".encode()
    pids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        args = _cmdline(int(entry))
        environ = _read(f"/proc/{entry}/environ", "rb") or b""
        if module.encode() in args and wanted in environ.split(b"\0"):
            pids.append(int(entry))
    return pids


def listening_port(pid):
    """The TCP port the process listens on, from its socket inodes."""
    inodes = set()
    try:
        for fd in os.listdir(f"/proc/{pid}/fd"):
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
            if target.startswith("socket:["):
                inodes.add(target[8:-1])
    except OSError:
        return None
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        for line in (_read(table) or "").splitlines()[1:]:
            fields = line.split()
            if fields[3] == "0A" and fields[9] in inodes:  # 0A: LISTEN
                return int(fields[1].rsplit(":", 1)[1], 16)
    return None


class Gateway:
    """The sample gateway's test routes."""

    def __init__(self, pid, port):
        self.pid, self.port = pid, port
        self.origin = f"http://127.0.0.1:{port}"

    def reports(self):
        with urllib.request.urlopen(self.origin + "/__test__/reports", timeout=5) as answer:
            return json.load(answer)

    def wait_report(self, what, match, timeout=30.0):
        def find():
            try:
                return next((r for r in self.reports() if match(r)), None)
            except OSError:
                return None
        return wait_for(what, find, timeout)

    def post(self, path, value=None):
        body = json.dumps(value if value is not None else {}).encode()
        request = urllib.request.Request(self.origin + path, data=body, method="POST",
                                         headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=5) as answer:
            return json.load(answer)

    def run_plan(self, plan_id, steps):
        self.post("/__test__/report", {"kind": "plan", "id": plan_id, "steps": steps})


class Home:
    """A private HOME, data folder and XDG config folder, kept across launches."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="tovin-e2e-")
        self.data = os.path.join(self.root, "data")
        self.config = os.path.join(self.root, "config")
        os.makedirs(self.data)
        os.makedirs(self.config)
        self._services = set()

    def env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "TOVIN_PYTHON")}
        env.update(HOME=self.root, TOVIN_DATA=self.data, XDG_CONFIG_HOME=self.config,
                   TOVIN_PYTHON="/usr/bin/python3")
        return env

    def services(self):
        pids = processes_with("tovin.cli", self.data)
        self._services.update(pids)
        return pids

    def cleanup(self):
        # The application leaves the local service running on purpose.
        for pid in self._services | set(processes_with("tovin.cli", self.data)):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.root, ignore_errors=True)


class App:
    """One launch of the bundle's executable."""

    def __init__(self, bundle, home, args=(), env=None):
        exe = os.path.join(bundle, "Contents", "MacOS", "tovin-desktop")
        self.log = tempfile.TemporaryFile()
        self.proc = subprocess.Popen([exe, *args], env=dict(home.env(), **(env or {})),
                                     stdout=self.log,
                                     stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL)

    def output(self):
        self.log.seek(0)
        return self.log.read().decode("utf-8", "replace")

    def gateway(self, timeout=60.0):
        def find():
            for pid in children_of(self.proc.pid):
                if b"tovin.web" in _cmdline(pid):
                    port = listening_port(pid)
                    if port:
                        return Gateway(pid, port)
            if self.proc.poll() is not None:
                raise AssertionError(f"the application ended early:\n{self.output()}")
            return None
        return wait_for("the web gateway", find, timeout)

    def windows(self, name):
        """windows_named(name); fails at once, with the application's output,
        once the application has ended: a window it never opened is not worth
        waiting for."""
        found = windows_named(name)
        if not found and self.proc.poll() is not None:
            raise AssertionError(f"the application ended with exit status "
                                 f"{self.proc.returncode}:\n{self.output()}")
        return found

    def wait(self, timeout=20.0):
        return self.proc.wait(timeout)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self.log.close()


OTHER_PAGE = b"""<!doctype html><meta charset="utf-8"><title>other origin</title>
<p id="state">checking</p>
<script>
(async () => {
  const seen = { origin: location.origin,
                 hasBridge: "tovinDesktopNotifications" in window,
                 hasInvoke: Boolean(window.__tovinShell && window.__tovinShell.invoke) };
  try {
    seen.value = await window.__tovinShell.invoke("notification_take_target", {});
    seen.ok = true;
  } catch (error) {
    seen.ok = false;
    seen.value = String(error);
  }
  fetch("/report", { method: "POST", body: JSON.stringify(seen) });
})();
</script>"""


class OtherOrigin:
    """A page on the same host at another port, which reports what it saw."""

    def __init__(self):
        self.reports = []
        owner = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self._answer(OTHER_PAGE, "text/html; charset=utf-8")

            def do_POST(self):
                length = int(self.headers.get("Content-Length", "0"))
                owner.reports.append(json.loads(self.rfile.read(length)))
                self._answer(b"{}", "application/json")

            def _answer(self, body, kind):
                self.send_response(200)
                self.send_header("Content-Type", kind)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                self.wfile.write(body)

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}/other.html"
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def element_text(element_id):
    """The text of the element with HTML id `element_id` in any page on the
    display, read through AT-SPI (needs the accessibility bus: run with
    NO_AT_BRIDGE=0). None while there is no such element."""
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi

    desktop = Atspi.get_desktop(0)
    stack = [desktop.get_child_at_index(i) for i in range(desktop.get_child_count())]
    while stack:
        node = stack.pop()
        if node is None:
            continue
        try:
            if (node.get_attributes() or {}).get("id") == element_id:
                return Atspi.Text.get_text(node, 0, -1)
            stack.extend(node.get_child_at_index(i) for i in range(node.get_child_count()))
        except Exception:  # a node that went away while we walked the tree
            continue
    return None
