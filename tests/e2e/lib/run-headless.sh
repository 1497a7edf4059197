#!/bin/sh
# Runs one command against a display and a session bus of its own:
#
#   tests/e2e/lib/run-headless.sh <program> [arguments...]
#
# Each run gets a fresh Xvfb server (xvfb-run -a picks a free display number)
# inside a private D-Bus session (dbus-run-session), so nothing leaks between
# tests. The accessibility bus is skipped (NO_AT_BRIDGE=1) and WebKit's
# DMA-BUF renderer is off, which under Xvfb would fall back to software GL at
# a cost in memory and start-up time; set either variable beforehand to
# override it. The program's exit status is this script's.
set -eu

if [ "$#" -eq 0 ]; then
    echo "usage: $0 <program> [arguments...]" >&2
    exit 2
fi

: "${NO_AT_BRIDGE:=1}"
: "${WEBKIT_DISABLE_DMABUF_RENDERER:=1}"
export NO_AT_BRIDGE WEBKIT_DISABLE_DMABUF_RENDERER

exec dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$@"
