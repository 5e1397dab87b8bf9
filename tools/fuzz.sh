#!/bin/sh
# Builds the libFuzzer targets with clang in a build folder of their own and
# runs each for a while on seeds the targets write themselves (plus the song
# stream's checked-in seeds). Only the targets and the libraries they link are
# built: no tests, no windows, no benchmarks.
#   tools/fuzz.sh <build-dir> [seconds per target, default 10]
# New cases land in <build-dir>/corpus/<target>, so a longer run later starts
# where this one stopped. A crash stops nothing else: every target runs, and
# the script fails at the end, naming the targets that found something (the
# crashing input is written to <build-dir>/crashes/<target>/).
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 <build-dir> [seconds]" >&2
    exit 2
fi
build=$1
seconds=${2:-10}
src=$(cd "$(dirname "$0")/.." && pwd)
targets="coursefile_fuzz coursetext_fuzz musicxml_fuzz songdb_fuzz webreply_fuzz songstream_fuzz langfile_fuzz"
jobs=${CX_FUZZ_JOBS:-$(nproc)}

mkdir -p "$build"
# -O1 and line tables only keep the build small; ASan and UBSan as in CI.
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE= \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="-O1 -gline-tables-only" -DCMAKE_CXX_FLAGS="-O1 -gline-tables-only" \
    -DCX_SANITIZE=ON -DCX_FUZZ=ON -DCX_BUILD_TESTS=OFF -DCX_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 || {
    cat "$build/configure.log" >&2
    exit 1
}
# shellcheck disable=SC2086
cmake --build "$build" -j "$jobs" --target $targets || exit 1

# The targets stage files (song databases, scores) in the process's private
# temporary folder; in memory, SQLite's syncs cost nothing.
fuzztmp=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && fuzztmp=/dev/shm

failed=""
for target in $targets; do
    corpus="$build/corpus/$target"
    crashes="$build/crashes/$target"
    mkdir -p "$corpus" "$crashes"
    seeds=""
    [ "$target" = songstream_fuzz ] && seeds="$src/music/tests/data/songstream"
    echo "== $target ($seconds s)"
    # shellcheck disable=SC2086
    if ! TMPDIR="$fuzztmp" ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/bin/$target" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$crashes/" "$corpus" $seeds >"$build/$target.log" 2>&1; then
        tail -n 60 "$build/$target.log" >&2
        failed="$failed $target"
    else
        grep -E "^(stat::number_of_executed_units|stat::peak_rss_mb)|cov: " "$build/$target.log" | tail -n 3
    fi
done
if [ -n "$failed" ]; then
    echo "fuzz targets that found a fault:$failed" >&2
    exit 1
fi
