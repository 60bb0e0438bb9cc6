#!/usr/bin/env bash
# The main thread's longest stalls: runs build/bench/bench_stalls (offscreen) several times,
# each in a fresh process so every run starts from the same state, and prints per scenario the
# median and the worst of the worst stall (ms of wall time) and of the longest piece of work
# (ms of the main thread's processor time, which the machine's load does not inflate), with the
# load average before the first run and after the last.
#   bench/stalls.sh [RUNS]        (default: 5)
# Needs build/bench/bench_stalls and jq.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
binary=build/bench/bench_stalls
[ -x "$binary" ] || { echo "stalls: $binary is missing; build it first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq 1 "$runs"); do
  "$binary" --benchmark_format=json --benchmark_out="$work/run$run.json" --benchmark_out_format=json \
    >/dev/null 2>"$work/run$run.log" || { cat "$work/run$run.log" >&2; exit 1; }
done
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"

jq -s -r '
  [.[].benchmarks[]] | group_by(.run_name | split("/")[0])
  | sort_by(.[0].family_index)[]
  | (map(if .error_occurred then 1e9 else .stall_ms end) | sort) as $s
  | [(.[0].run_name | split("/")[0]),
     ($s | length),
     ($s[(($s | length) - 1) / 2 | floor] | . * 10 | round / 10),
     ($s[-1] | . * 10 | round / 10),
     (map(.busy_ms) | sort | (.[((length - 1) / 2 | floor)], .[-1]) | . * 10 | round / 10),
     (map(.work_ms) | sort | .[((length - 1) / 2 | floor)] | round)]
  | @tsv' "$work"/run*.json \
  | (printf 'scenario\truns\tmedian_stall_ms\tworst_stall_ms\tmedian_busy_ms\tworst_busy_ms\tmedian_work_ms\n'; cat) | column -t -s $'\t'
