#!/usr/bin/env bash
# Makes the README's pictures of the main window, docs/screenshots/main-window-de.png and
# main-window-en.png: the end-to-end test runs the real program on the offscreen platform with
# decodes from a loopback WSJT-X peer and reports through a local mosquitto broker, and the
# program saves its window once the table is full.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release
cmake --build --preset release --target quorvel ui_tests
mkdir -p docs/screenshots
QUORVEL_SCREENSHOT_DIR="$PWD/docs/screenshots" QT_QPA_PLATFORM=offscreen \
  build/tests/ui/ui_tests --gtest_filter='Language/EndToEndTest.*'
ls -l docs/screenshots
