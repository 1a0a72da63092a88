#!/bin/sh
# Starts the game as a returning player would meet it: a profile whose first-start story has
# been watched, so that the first tap on the menu starts a game. The side-by-side measurements
# give every run a fresh home, where the story would otherwise take the first tap:
#   ../shared/peer-bench/run.sh --zimble tools/bench/returning-player.sh
# ZIMBLE_BINARY names another build than build/release.
# Start-up is measured through this script: it runs no program it can do without (only
# mkdir, and only for a fresh home).
set -eu
data="${XDG_DATA_HOME:-$HOME/.local/share}/zimble"
if [ ! -e "$data/user.json" ]; then
    [ -d "$data" ] || mkdir -p "$data"
    printf '{"watchedStory": true}\n' > "$data/user.json"
fi
case "$0" in
    */*) here="${0%/*}/../.." ;;
    *) here=../.. ;;
esac
exec "${ZIMBLE_BINARY:-$here/build/release/desktop/zimble}" "$@"
