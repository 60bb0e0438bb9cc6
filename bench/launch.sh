#!/usr/bin/env bash
# Launch figures of the desktop program on the offscreen platform with the shipped data:
# process start to the first paint of the main window, resident memory after launch, and the
# CPU it uses while idle with the window open and the table empty.
#   bench/launch.sh [RUNS] [IDLE_SECONDS]     (defaults: 5 runs, 60 s idle)
# Needs build/src/ui/quorvel-test-hooks (made by test builds such as the default release preset),
# the program with the hook that writes the moment of its first paint where
# QUORVEL_TEST_FIRST_PAINT says.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
idle=${2:-60}
binary=build/src/ui/quorvel-test-hooks
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
  XDG_CACHE_HOME="$work/cache"
ticks=$(getconf CLK_TCK)

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

for run in $(seq "$runs"); do
  rm -f "$work/paint"
  started=$(date +%s%3N)
  QUORVEL_TEST_FIRST_PAINT="$work/paint" "$binary" --preferences "$work/preferences.json" >/dev/null 2>&1 &
  pid=$!
  while [ ! -s "$work/paint" ]; do sleep 0.01; done
  painted=$(cat "$work/paint")
  sleep 2
  rss=$(awk '/VmRSS/ { print $2 }' "/proc/$pid/status")
  echo "run $run: first paint after $((painted - started)) ms, resident ${rss} kB after 2 s"
  if [ "$run" -eq "$runs" ]; then
    before=$(cpu_ticks "$pid")
    sleep "$idle"
    after=$(cpu_ticks "$pid")
    awk -v t=$((after - before)) -v hz="$ticks" -v s="$idle" \
      'BEGIN { printf "idle: %.2f %% of one core over %d s\n", 100 * t / hz / s, s }'
  fi
  kill "$pid"
  wait "$pid" || true
done
