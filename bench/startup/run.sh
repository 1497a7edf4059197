#!/bin/sh
# Runs the start-up benchmark headless and prints its "ratio" lines:
#
#   bench/startup/run.sh [build-dir] [--rounds N] [--calls N]
#
# The build directory defaults to build/release (configure and build it with
# the "release" preset first; the startup_bench target). Both sides run under
# the same X server and session bus, with WebKit's DMA-BUF renderer off.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build="$root/build/release"
if [ "$#" -gt 0 ] && [ "${1#--}" = "$1" ]; then
    build=$1
    shift
fi
bench="$build/bench/startup/startup_bench"
if [ ! -x "$bench" ]; then
    echo "no $bench: build the startup_bench target first" >&2
    exit 1
fi

export WEBKIT_DISABLE_DMABUF_RENDERER=1
exec "$root/tests/e2e/lib/run-headless.sh" "$bench" "$@"
