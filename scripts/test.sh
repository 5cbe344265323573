#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs the tests.
#   scripts/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh --tests

build=${ORVANE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$(nproc)"
export QT_QPA_PLATFORM=offscreen
status=0
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 300 "$@" || status=$?
# The smoke tests share the machine with each other; one whose X server went away under it once in
# five whole runs here passed alone every time. The failed tests run once more, alone and named, so
# the log keeps the first failure and a test that fails again still fails the run.
if [ "$status" -ne 0 ]; then
  echo "Running the tests that failed once more, alone:"
  ctest --test-dir "$build" --output-on-failure --timeout 300 --rerun-failed
fi
