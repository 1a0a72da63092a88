#!/bin/sh
# Runs the playing bot and passes only when it exits 0 (no fault, no sanitizer report, no
# leak) and reports every game it was asked for.
#   run_bot.sh ZIMBLE GAMES SEED WORKDIR
set -u
zimble=$1 games=$2 seed=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
out=$("$zimble" --headless --autoplay --games "$games" --seed "$seed" --frame 160x256 \
    --writable "$work/w" --log "$work/log.txt" 2>"$work/stderr.txt")
status=$?
echo "$out"
tail -n 30 "$work/stderr.txt" >&2
[ $status -eq 0 ] || { echo "zimble exited $status" >&2; exit 1; }
echo "$out" | grep -q "^autoplay: $games games" || { echo "not all games were played" >&2; exit 1; }
