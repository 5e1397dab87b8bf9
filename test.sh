#!/bin/sh
# Installs what is missing, builds with AddressSanitizer and UBSan, runs every test.
set -eu
cd "$(dirname "$0")"
tools/setup.sh test
build=${CX_TEST_BUILD_DIR:-build-test}
# Line tables are all a sanitizer report needs to name file and line; full debug
# information makes every object and test executable several times larger to write and link.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCX_SANITIZE=ON \
    -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A failing test must not hide what the fuzzers find: both run, and the first failure is the exit status.
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
# The readers of outside files under libFuzzer, a short run each; tools/fuzz.sh runs longer.
fuzz_status=0
tools/fuzz.sh "$build-fuzz" 10 || fuzz_status=$?
[ "$status" -ne 0 ] && exit "$status"
exit "$fuzz_status"
