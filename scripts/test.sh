#!/usr/bin/env bash
# Builds everything and runs the unit, integration and end-to-end tests.
# Unit and integration tests run under ASan + UBSan; the URL parser's fuzz target
# gets a short run; then every test runs again on the optimised build, the
# end-to-end ones in real WebKitGTK under Xvfb with a private D-Bus session.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)

cmake --preset ci-sanitize >/dev/null
cmake --build --preset ci-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=0 ctest --test-dir build/ci-sanitize -L 'unit|integration' \
  --output-on-failure -j "$jobs" --timeout 300

# Long fuzzing runs are for development: tests/fuzz/url/run.sh <fuzzer> <seconds>.
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
tests/fuzz/url/run.sh build/fuzz/tests/fuzz/url/url-fuzz 30 2>&1 | tail -n 4

cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs"
ctest --test-dir build/ci --output-on-failure -j 4 --timeout 300
