#!/bin/sh
# Starts the game as a returning player would meet it: a profile whose first-start story has
# been watched, so that the first tap on the menu starts a game. The side-by-side measurements
# give every run a fresh home, where the story would otherwise take the first tap:
#   ../shared/peer-bench/run.sh --zimble tools/bench/returning-player.sh
# ZIMBLE_BINARY names another build than build/release.
set -eu
data="${XDG_DATA_HOME:-$HOME/.local/share}/zimble"
mkdir -p "$data"
[ -e "$data/user.json" ] || printf '{"watchedStory": true}\n' > "$data/user.json"
here=$(cd "$(dirname "$0")/../.." && pwd)
exec "${ZIMBLE_BINARY:-$here/build/release/desktop/zimble}" "$@"
