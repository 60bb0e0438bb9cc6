#!/usr/bin/env bash
# Runs the fuzz targets of build-fuzz/ (cmake --preset fuzz && cmake --build --preset fuzz) one
# after another on one core, the readers of bytes from the network and from downloads first.
#
#   fuzz/run.sh smoke [seconds]          each target for 20 s on its committed corpus; fails on
#                                        the first finding (CI)
#   fuzz/run.sh campaign [folder [target…]]
#                                        each target (default: all) for 10 million runs or 30
#                                        minutes (CAMPAIGN_SECONDS); logs, grown corpora and
#                                        findings under folder (default build-fuzz/runs), one
#                                        <target>.log each. Run two campaigns with disjoint
#                                        targets side by side to use two cores.
# A finding is written as <folder>/artifacts/<target>/crash-… (or leak-, timeout-, oom-); run
# the target on that file alone to see it again.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_datagram fuzz_mqtt fuzz_spot fuzz_cty fuzz_adif fuzz_wavelog fuzz_message fuzz_preferences
         fuzz_receivelog)
bin="${FUZZ_BIN:-build-fuzz/fuzz}" # the built targets; a copy keeps a long campaign apart from rebuilds
dict_of() { echo "fuzz/dict/${1#fuzz_}.dict"; }

mode="${1:-smoke}"
case "$mode" in
smoke)
    seconds="${2:-20}"
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    for t in "${targets[@]}"; do
        mkdir -p "$work/$t"
        started=$SECONDS
        # New inputs go to the scratch folder; the committed corpus is only read.
        if ! "$bin/$t" -max_total_time="$seconds" -timeout=10 -dict="$(dict_of "$t")" \
                -artifact_prefix="$work/" "$work/$t" "fuzz/corpus/$t" > "$work/$t.log" 2>&1; then
            tail -n 60 "$work/$t.log"
            for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
                [ -e "$f" ] && { echo "fuzz: $t finding $(basename "$f"):"; od -A d -c "$f" | head -n 40; }
            done
            echo "fuzz: $t FAILED" >&2
            exit 1
        fi
        echo "fuzz: $t $(grep -o 'Done [0-9]* runs' "$work/$t.log" || true) in $((SECONDS - started)) s"
    done
    ;;
campaign)
    out="${2:-build-fuzz/runs}"
    seconds="${CAMPAIGN_SECONDS:-1800}"
    mkdir -p "$out"
    [ $# -gt 2 ] && targets=("${@:3}")
    for t in "${targets[@]}"; do
        mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
        started=$SECONDS
        # A finding ends this target's run; the next target still runs.
        "$bin/$t" -runs=10000000 -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -dict="$(dict_of "$t")" -artifact_prefix="$out/artifacts/$t/" -print_final_stats=1 \
            "$out/corpus/$t" "fuzz/corpus/$t" > "$out/$t.log" 2>&1 || true
        echo "$t: exit after $((SECONDS - started)) s; $(grep -o 'Done [0-9]* runs.*' "$out/$t.log" || echo 'stopped early')" \
            | tee -a "$out/summary.txt"
    done
    ;;
*)
    echo "usage: fuzz/run.sh smoke [seconds] | campaign [folder]" >&2
    exit 2
    ;;
esac
