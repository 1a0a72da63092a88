#!/usr/bin/env bash
# Builds and runs every test: the debug build, then the ASan+UBSan build.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in dev asan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
