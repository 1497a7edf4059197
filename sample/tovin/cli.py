"""The local service: ``python -m tovin.cli [--demo] serve``.

It listens on ``control.sock`` in the data folder and accepts connections
until it is stopped. A second service finding one already answering leaves
it alone and ends quietly.
"""

import argparse
import errno
import os
import signal
import socket
import stat
import sys

from tovin.paths import data_dir, socket_path


def _answers(path: str) -> bool:
    probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        probe.connect(path)
        return True
    except OSError:
        return False
    finally:
        probe.close()


def _bind(path: str) -> "socket.socket | None":
    """Binds the service socket; None when a live service already holds it."""
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        listener.bind(path)
    except OSError as error:
        if error.errno != errno.EADDRINUSE:
            listener.close()
            raise
        if _answers(path):
            listener.close()
            return None
        # A socket file left behind by a service that died. Only ever remove a
        # socket: anything else under that name is not ours to delete.
        if not stat.S_ISSOCK(os.lstat(path).st_mode):
            listener.close()
            raise
        os.unlink(path)
        listener.bind(path)
    os.chmod(path, 0o600)
    listener.listen(16)
    return listener


def serve(demo: bool) -> int:
    folder = data_dir(demo)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    path = socket_path(demo)
    try:
        listener = _bind(path)
    except OSError as error:
        print(f"tovin serve: cannot listen on {path}: {error.strerror}", file=sys.stderr)
        return 1
    if listener is None:
        return 0
    bound = os.stat(path)

    def stop(_signum, _frame):
        raise SystemExit(0)

    signal.signal(signal.SIGTERM, stop)
    signal.signal(signal.SIGINT, stop)
    try:
        while True:
            connection, _ = listener.accept()
            connection.close()
    finally:
        listener.close()
        # Remove the socket only while it is still the one this service bound.
        try:
            now = os.stat(path)
            if (now.st_dev, now.st_ino) == (bound.st_dev, bound.st_ino):
                os.unlink(path)
        except OSError:
            pass


def main(argv=None) -> int:
    parser = argparse.ArgumentParser(prog="tovin")
    parser.add_argument("--demo", action="store_true", help="use the demo data folder")
    commands = parser.add_subparsers(dest="command", required=True)
    commands.add_parser("serve", help="run the local service")
    arguments = parser.parse_args(argv)
    if arguments.command == "serve":
        return serve(arguments.demo)
    return 2


if __name__ == "__main__":
    sys.exit(main())
