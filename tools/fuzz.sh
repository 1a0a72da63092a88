#!/usr/bin/env bash
# Runs the fuzz targets for as long as asked, a few at once, at low priority.
#
#   tools/fuzz.sh [--time SECONDS] [--runs N] [--jobs J] [--no-build] [TARGET...]
#
# Default: every target for 60 s, 2 at once; with both limits a target stops at the first. Each target grows its corpus in
# build/fuzz/fuzz/corpus/<target> (the checked-in seeds in fuzz/corpus/<target> are only read),
# writes its log to build/fuzz/fuzz-logs/<target>.log and any failing input to
# build/fuzz/fuzz-artifacts/. Exit status 0 when no target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
time_limit=60
runs_limit=
jobs=2
build=1
targets=()
while (($#)); do
    case "$1" in
        --time) time_limit="$2"; shift 2 ;;
        --runs) runs_limit="$2"; shift 2 ;;
        --jobs) jobs="$2"; shift 2 ;;
        --no-build) build=0; shift ;;
        -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
        -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
if ((${#targets[@]} == 0)); then
    targets=(profile language sheet font script board http_reply)
    # The ranking reply handler's target, where the ranking client is built in.
    [[ -f fuzz/ranking_reply_fuzz.cpp ]] && targets+=(ranking_reply)
fi
if ((build)); then
    cmake --preset fuzz >/dev/null
    cmake --build --preset fuzz
fi
limit=(-max_total_time="$time_limit")
[[ -n "$runs_limit" ]] && limit+=(-runs="$runs_limit")
bin=build/fuzz/fuzz
logs=build/fuzz/fuzz-logs
artifacts=build/fuzz/fuzz-artifacts
mkdir -p "$logs" "$artifacts"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
    local t=$1
    mkdir -p "$bin/corpus/$t"
    if nice -n 10 "$bin/${t}_fuzz" "${limit[@]}" -max_len=65536 -timeout=30 -rss_limit_mb=2560 \
        -print_final_stats=1 -artifact_prefix="$artifacts/${t}-" \
        "$bin/corpus/$t" "fuzz/corpus/$t" >"$logs/$t.log" 2>&1; then
        echo "$t: ok, $(grep -o 'stat::number_of_executed_units: [0-9]*' "$logs/$t.log" | grep -o '[0-9]*$') runs"
    else
        echo "$t: FOUND A FAULT (see $logs/$t.log)"
        return 1
    fi
}

status=0
for t in "${targets[@]}"; do
    while (($(jobs -rp | wc -l) >= jobs)); do wait -n || status=1; done
    run_one "$t" &
done
while (($(jobs -rp | wc -l) > 0)); do wait -n || status=1; done
exit $status
