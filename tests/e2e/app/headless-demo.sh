#!/bin/sh
# Shows the application in demo mode on a private headless display, takes a
# screenshot of the whole screen once the workbench has opened and painted,
# prints the screenshot's path and stops the application again. Exits 1 when
# the workbench did not open or stayed blank (the screenshot shows what there
# is) or when the application ended first (no screenshot).
#
#   tests/e2e/app/headless-demo.sh <tovin-desktop executable> [screenshot.png]
#
# The application runs with a temporary HOME, so its demo data folder, its
# user defaults and the local service it starts are all thrown away after.
set -eu

if [ "$#" -lt 1 ] || [ "$#" -gt 2 ]; then
    echo "usage: $0 <tovin-desktop executable> [screenshot.png]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
executable=$1
if [ "$#" -eq 2 ]; then
    screenshot=$2
else
    screenshot=$(mktemp /tmp/tovin-demo-XXXXXX.png)
fi
exec "$here/../lib/run-headless.sh" /usr/bin/python3 "$here/headless_demo.py" \
    "$executable" "$screenshot"
