#!/bin/sh
# Starts the session's accessibility bus and waits until it answers, then runs
# "$@". AT-SPI clients give up (and abort) when the bus launcher is slow to
# come up on a busy machine, so the test waits for it here, with a generous limit.
set -eu
dbus-send --session --print-reply --reply-timeout=60000 --dest=org.a11y.Bus \
    /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
exec "$@"
