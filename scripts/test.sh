#!/usr/bin/env bash
# Sets up the machine, builds everything (warnings are errors) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# Tests and benchmarks on explicitly: scripts/run.sh switches them off in the same build folder.
cmake --preset release -DQUORVEL_BUILD_TESTS=ON -DQUORVEL_BUILD_BENCH=ON
cmake --build --preset release
QT_QPA_PLATFORM=offscreen ctest --preset release --timeout 600 --no-tests=error "$@"
