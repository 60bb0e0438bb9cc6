#!/usr/bin/env bash
# Sets up the machine, builds Quorvel and starts the desktop application.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build --preset release --target quorvel quorvel-tool
exec build/src/ui/quorvel "$@"
