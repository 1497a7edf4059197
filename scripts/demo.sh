#!/usr/bin/env bash
# Builds Tovin.app with the sample product in its Resources and runs it in demo mode.
# Without a display it starts a private Xvfb and saves a screenshot instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
app=build/release/Tovin.app/Contents/MacOS/tovin-desktop
if [ -n "${DISPLAY:-}" ]; then
  exec "$app" --demo "$@"
fi
exec tests/e2e/app/headless-demo.sh "$app" "$@"
