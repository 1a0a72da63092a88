#!/usr/bin/env bash
# Builds and runs every test: the debug build, then the ASan+UBSan build, then the suites that
# share data across threads (HTTP worker, JVM threads, profile saves, the ranking client, picture
# decoding) under ThreadSanitizer, then each fuzz target over its seeds plus a fixed number of
# new inputs (clang, libFuzzer). The soak and nightly counts are left to `ctest --preset soak`
# and `ctest --preset nightly`.
set -euo pipefail
cd "$(dirname "$0")/.."
for preset in dev asan; do
    cmake --preset "$preset"
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
cmake --preset tsan
cmake --build --preset tsan --target zimble_services_tests zimble_services_jni_tests \
    bridge_threads_tests profile_tests ranking_tests zimble_render_threads_tests \
    zimble_http_without_curl_tests
# Only those suites are built here: the rest (and the runs of the game binary) are skipped.
ctest --preset tsan -E '_NOT_BUILT$|^MonkeyScripts[.]|^AutoplayBot[.]'
cmake --preset fuzz
cmake --build --preset fuzz --target fuzz_targets
ctest --preset fuzz
