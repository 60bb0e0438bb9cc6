#!/usr/bin/env bash
# A busy evening for the desktop program: four WSJT-X instances (20, 40, 17 and 15 m) with a
# burst of 40 decodes at the end of every 15-s period and 2,000 reception reports a minute
# through a mosquitto behind a TLS WebSocket on loopback (build/bench/evening_sender). After a
# warm-up, measures the program's CPU time (utime + stime from /proc) and its resident memory,
# and prints one JSON line.
#   bench/evening.sh [PLATFORM] [WARMUP_SECONDS] [MEASURE_SECONDS]
#     PLATFORM: offscreen (default) or xcb (on a private Xvfb)
#     defaults: 60 s warm-up, 180 s measured
# QUORVEL_EVENING_PERF=FILE also records a CPU profile of the measured time (perf record -g)
# into FILE (QUORVEL_EVENING_PERF_ARGS: other options of perf record, such as
# "--call-graph dwarf"); QUORVEL_EVENING_PROGRAM runs another build of the program. Needs
# build/src/ui/quorvel, build/bench/evening_sender, mosquitto, mosquitto_pub and, for xcb, Xvfb.
# Everything it writes stays in one folder, removed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
platform=${1:-offscreen}
warmup=${2:-60}
measure=${3:-180}
program=${QUORVEL_EVENING_PROGRAM:-build/src/ui/quorvel}
sender=build/bench/evening_sender
for needed in "$program" "$sender"; do
  [ -x "$needed" ] || { echo "evening: $needed is missing; build it first" >&2; exit 1; }
done
work=$(mktemp -d /tmp/quorvel-evening.XXXXXX)
ticks=$(getconf CLK_TCK)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# A UDP port nobody listens on.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    [ -z "$(ss -Huan "sport = :$port")" ] && { echo "$port"; return; }
  done
}

export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"
case "$platform" in
  offscreen) export QT_QPA_PLATFORM=offscreen ;;
  xcb)
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    pids+=($!)
    until [ -s "$work/display" ]; do sleep 0.05; done
    export QT_QPA_PLATFORM=xcb DISPLAY=":$(cat "$work/display")"
    ;;
  *) echo "evening: PLATFORM is offscreen or xcb" >&2; exit 2 ;;
esac

port=$(free_port)
mkfifo "$work/sender.out"
"$sender" "$work/preferences.json" "$port" $((warmup + measure + 15)) > "$work/sender.out" 2>"$work/sender.err" &
pids+=($!)
exec 4<"$work/sender.out"
read -r -t 60 ready <&4 || true
[ "${ready:-}" = ready ] || { echo "evening: the sender did not start" >&2; cat "$work/sender.err" >&2; exit 1; }

"$program" --preferences "$work/preferences.json" >"$work/program.out" 2>&1 &
program_pid=$!
pids+=("$program_pid")

# The program must listen on the sender's port, not on one another program holds.
deadline=$((SECONDS + 30))
until [ -n "$(ss -Huan "sport = :$port")" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { echo "evening: the program does not listen on port $port" >&2; exit 1; }
  sleep 0.2
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
status_kb() { awk -v key="$2:" '$1 == key { print $2 }' "/proc/$1/status"; }
alive() { kill -0 "$program_pid" 2>/dev/null || { echo "evening: the program ended" >&2; cat "$work/program.out" >&2; exit 1; }; }

sleep "$warmup"
alive
load_start=$(cut -d' ' -f1 /proc/loadavg)
cpu_start=$(cpu_ticks "$program_pid")
if [ -n "${QUORVEL_EVENING_PERF:-}" ]; then
  perf record ${QUORVEL_EVENING_PERF_ARGS:--g} -o "$QUORVEL_EVENING_PERF" -p "$program_pid" -- sleep "$measure" >/dev/null 2>&1 &
  pids+=($!)
fi
sleep "$measure"
alive
cpu_end=$(cpu_ticks "$program_pid")
rss=$(status_kb "$program_pid" VmRSS)
hwm=$(status_kb "$program_pid" VmHWM)
load_end=$(cut -d' ' -f1 /proc/loadavg)
[ -n "${QUORVEL_EVENING_PERF:-}" ] && wait "${pids[-1]}" 2>/dev/null || true

awk -v p="$platform" -v c=$((cpu_end - cpu_start)) -v hz="$ticks" -v m="$measure" -v w="$warmup" \
    -v rss="$rss" -v hwm="$hwm" -v l0="$load_start" -v l1="$load_end" \
  'BEGIN { printf "{\"benchmark\":\"evening\",\"platform\":\"%s\",\"warmup_s\":%d,\"measured_s\":%d,\"cpu_s\":%.2f,\"cpu_percent_of_core\":%.2f,\"cpu_ms_per_s\":%.1f,\"rss_mib\":%.1f,\"peak_rss_mib\":%.1f,\"load_average\":[%s,%s]}\n",
           p, w, m, c / hz, 100 * c / hz / m, 1000 * c / hz / m, rss / 1024, hwm / 1024, l0, l1 }'
