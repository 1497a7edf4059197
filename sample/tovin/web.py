"""The web gateway: ``python -m tovin.web [--demo] --port 0 --no-open --exit-with-stdin``.

It serves the workbench on 127.0.0.1 and prints one line with its address.
Later it may print ``TOVIN_UPDATE_READY`` to ask the desktop shell to quit.
The ``/__test__/`` routes let tests read what the page saw and trigger that
line; they answer only on the loopback address the gateway listens on.
"""

import argparse
import json
import os
import sys
import threading
import webbrowser
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

STATIC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "static")
STATIC_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
}
UPDATE_READY = "TOVIN_UPDATE_READY"
MAX_BODY = 1 << 20
MAX_REPORTS = 1000

_output_lock = threading.Lock()


def emit(line: str) -> None:
    """Writes one UTF-8 line to standard output at once, whatever the locale."""
    with _output_lock:
        try:
            sys.stdout.buffer.write(line.encode("utf-8") + b"\n")
            sys.stdout.buffer.flush()
        except (BrokenPipeError, ValueError):
            pass  # nobody reads our output any more


class Reports:
    def __init__(self):
        self._lock = threading.Lock()
        self._items = []

    def add(self, item) -> None:
        with self._lock:
            self._items.append(item)
            del self._items[:-MAX_REPORTS]

    def all(self) -> list:
        with self._lock:
            return list(self._items)


class Handler(BaseHTTPRequestHandler):
    server_version = "TovinWeb/0.3"
    reports = Reports()
    demo = False

    def log_message(self, format, *args):  # noqa: A002 - the base class's name
        if os.environ.get("TOVIN_WEB_LOG"):
            super().log_message(format, *args)

    def _send(self, status, body: bytes, content_type: str) -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def _send_json(self, value, status=HTTPStatus.OK) -> None:
        body = json.dumps(value, ensure_ascii=False).encode("utf-8")
        self._send(status, body, "application/json; charset=utf-8")

    def _send_static(self, name: str) -> None:
        extension = os.path.splitext(name)[1]
        # Only plain file names from the static folder: no sub-folders, no "..".
        if os.path.basename(name) != name or extension not in STATIC_TYPES:
            self._send_json({"error": "not found"}, HTTPStatus.NOT_FOUND)
            return
        try:
            with open(os.path.join(STATIC, name), "rb") as file:
                body = file.read()
        except OSError:
            self._send_json({"error": "not found"}, HTTPStatus.NOT_FOUND)
            return
        self._send(HTTPStatus.OK, body, STATIC_TYPES[extension])

    def _path(self) -> str:
        return self.path.split("?", 1)[0].split("#", 1)[0]

    def do_GET(self):
        path = self._path()
        if path in ("/", "/index.html"):
            self._send_static("workbench.html")
        elif path.startswith("/static/"):
            self._send_static(path[len("/static/"):])
        elif path == "/__test__/reports":
            self._send_json(self.reports.all())
        elif path == "/__test__/update-ready":
            self._update_ready()
        elif path == "/api/info":
            self._send_json({"product": "Tovin", "demo": self.demo})
        else:
            self._send_json({"error": "not found"}, HTTPStatus.NOT_FOUND)

    do_HEAD = do_GET

    def do_POST(self):
        path = self._path()
        if path == "/__test__/report":
            self._store_report()
        elif path == "/__test__/update-ready":
            self._update_ready()
        else:
            self._send_json({"error": "not found"}, HTTPStatus.NOT_FOUND)

    def _store_report(self) -> None:
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if length < 0 or length > MAX_BODY:
            self._send_json({"error": "bad length"}, HTTPStatus.BAD_REQUEST)
            return
        try:
            report = json.loads(self.rfile.read(length).decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            self._send_json({"error": "not JSON"}, HTTPStatus.BAD_REQUEST)
            return
        self.reports.add(report)
        self._send_json({"ok": True})

    def _update_ready(self) -> None:
        # Answer first: the shell may end (and kill us) as soon as it reads the line.
        self._send_json({"ok": True})
        self.wfile.flush()
        emit(UPDATE_READY)


def _exit_when_stdin_closes() -> None:
    try:
        while sys.stdin.buffer.read(65536):
            pass
    except OSError:
        pass
    # The shell has gone or let us go: end at once, with open requests or not.
    os._exit(0)


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="tovin.web")
    parser.add_argument("--demo", action="store_true")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=4310)
    parser.add_argument("--no-open", action="store_true", help="do not open a browser")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="end when standard input reaches its end")
    arguments = parser.parse_args(argv)

    Handler.demo = arguments.demo
    server = ThreadingHTTPServer((arguments.host, arguments.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    address = f"http://{arguments.host}:{port}/"

    if arguments.exit_with_stdin:
        threading.Thread(target=_exit_when_stdin_closes, daemon=True).start()
    label = "Tovin 工作台（演示）已启动：" if arguments.demo else "Tovin 工作台已启动："
    emit(label + address)
    if not arguments.no_open:
        webbrowser.open(address)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
