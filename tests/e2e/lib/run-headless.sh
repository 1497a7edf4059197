#!/bin/sh
# Runs one command against a display and a session bus of its own:
#
#   tests/e2e/lib/run-headless.sh <program> [arguments...]
#
# Each run gets a fresh Xvfb server (xvfb-run -a picks a free display number)
# inside a private D-Bus session (dbus-run-session) and a runtime folder of its
# own, so nothing leaks between tests. GTK's accessibility bridge is skipped
# (NO_AT_BRIDGE=1) and WebKit's DMA-BUF renderer is off, which under Xvfb would
# fall back to software GL at a cost in memory and start-up time; set either
# variable beforehand to override it. The program's exit status is this
# script's.
set -eu

if [ "$#" -eq 0 ]; then
    echo "usage: $0 <program> [arguments...]" >&2
    exit 2
fi

: "${NO_AT_BRIDGE:=1}"
: "${WEBKIT_DISABLE_DMABUF_RENDERER:=1}"
export NO_AT_BRIDGE WEBKIT_DISABLE_DMABUF_RENDERER

# The accessibility bus launcher puts its socket in $XDG_RUNTIME_DIR, or in
# ~/.cache when that is unset, which every run shares: runs side by side would
# take over each other's accessibility bus, and a client of the run whose bus
# was taken fails to connect (GTK's bridge aborts the process).
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/tovin-e2e-runtime-XXXXXX")
export XDG_RUNTIME_DIR
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
trap 'exit 130' INT  # Ctrl-C reaches the whole run; tidy up once it has ended

# Xvfb resets itself whenever its last client disconnects, and a client that
# connects during the reset is turned away ("cannot open display"): a test that
# polls with xdotool or starts one application after another would see its
# application fail now and then. -noreset keeps the server as it is.
status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset" "$@" ||
    status=$?
exit "$status"
