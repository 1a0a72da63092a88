#!/usr/bin/env bash
# Builds the optimised game and starts it in a window.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset release
cmake --build --preset release
exec build/release/desktop/zimble "$@"
