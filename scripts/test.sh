#!/usr/bin/env bash
# Builds everything and runs the unit, integration and end-to-end tests.
# Unit and integration tests run under ASan + UBSan; the end-to-end tests run the
# optimised bundle in real WebKitGTK under Xvfb with a private D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset ci-sanitize >/dev/null
cmake --build --preset ci-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/ci-sanitize -L 'unit|integration' \
  --output-on-failure -j "$jobs" --timeout 300

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j 4 --timeout 300
