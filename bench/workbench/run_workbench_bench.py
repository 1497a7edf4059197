#!/usr/bin/python3
"""Workbench benchmark: from the gateway's address line to the workbench page
loaded in window "main", against a bare WebKitGTK program that opens the same
address the same way. Runs both alternately and prints the median ratio.

Run it under a display and a session bus, e.g.
  tests/e2e/lib/run-headless.sh bench/workbench/run_workbench_bench.py \
      --bundle build/release/Tovin.app --bare build/release/bench/workbench/bench_workbench_bare
"""
import argparse
import http.server
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PAGE = b"""<!doctype html><meta charset="utf-8"><title>workbench</title>
<body><h1>Workbench</h1><script>
addEventListener('load', () => fetch('/loaded'));
</script></body>"""


class Server(http.server.ThreadingHTTPServer):
    def __init__(self):
        super().__init__(("127.0.0.1", 0), Handler)
        self.event = threading.Event()
        self.loaded_at = None


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/loaded":
            self.server.loaded_at = time.monotonic()
            self.server.event.set()
            body = b"ok"
        else:
            body = PAGE
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def wait_for_window(name, timeout=30):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--name", f"^{name}$"],
                               capture_output=True, text=True)
        if found.stdout.strip():
            return
        time.sleep(0.05)
    raise RuntimeError(f"no window {name!r} within {timeout} s")


def run_project(bundle, server, settle):
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    with tempfile.TemporaryDirectory() as tmp:
        data = os.path.join(tmp, "data")
        os.mkdir(data)
        # A socket that answers, so the application starts no local service.
        service = socket.socket(socket.AF_UNIX)
        service.bind(os.path.join(data, "control.sock"))
        service.listen(16)
        go = os.path.join(tmp, "go")
        os.mkfifo(go)
        env = dict(os.environ, HOME=tmp, TOVIN_DATA=data, XDG_CONFIG_HOME=os.path.join(tmp, "cfg"),
                   TOVIN_PYTHON=os.path.join(HERE, "fake_python.py"), TOVIN_BENCH_GO=go,
                   TOVIN_BENCH_T0=os.path.join(tmp, "t0"), TOVIN_BENCH_ADDRESS=address)
        exe = os.path.join(bundle, "Contents", "MacOS", "tovin-desktop")
        app = subprocess.Popen([exe], env=env)
        try:
            wait_for_window("Tovin")
            time.sleep(settle)
            server.event.clear()
            with open(go, "w") as signal:
                signal.write("go\n")
            if not server.event.wait(60):
                raise RuntimeError("the workbench page never loaded")
            with open(env["TOVIN_BENCH_T0"]) as t0:
                return server.loaded_at - float(t0.read())
        finally:
            app.terminate()
            app.wait(10)
            service.close()


def run_bare(bare, server, settle):
    address = f"http://127.0.0.1:{server.server_address[1]}/"
    proc = subprocess.Popen([bare], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        if proc.stdout.readline().strip() != "ready":
            raise RuntimeError("the bare program did not get ready")
        time.sleep(settle)
        server.event.clear()
        t0 = time.monotonic()
        proc.stdin.write(address + "\n")
        proc.stdin.flush()
        if not server.event.wait(60):
            raise RuntimeError("the bare program never loaded the page")
        return server.loaded_at - t0
    finally:
        proc.stdin.close()
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bundle", required=True, help="path of Tovin.app")
    parser.add_argument("--bare", required=True, help="path of bench_workbench_bare")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--settle", type=float, default=1.0,
                        help="seconds both programs idle with their first window before the address")
    args = parser.parse_args()

    server = Server()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    project, bare = [], []
    for round_number in range(args.rounds):
        # Alternate the order so drift in machine speed hits both alike.
        order = [("bare", run_bare, args.bare, bare), ("tovin", run_project, args.bundle, project)]
        if round_number % 2:
            order.reverse()
        for name, run, path, results in order:
            seconds = run(path, server, args.settle)
            results.append(seconds)
            print(f"round {round_number + 1}: {name:5} {seconds * 1000:8.1f} ms", flush=True)
    server.shutdown()
    p, b = statistics.median(project), statistics.median(bare)
    print(f"median: tovin {p * 1000:.1f} ms, bare WebKitGTK {b * 1000:.1f} ms, ratio {p / b:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
