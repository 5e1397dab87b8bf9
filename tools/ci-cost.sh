#!/bin/sh
# Prints what a build folder's last build and test run cost: the sum of compile and link
# job times (.ninja_log), the sum of test times (ctest's cost data), the ten costliest of
# each, and the wall time those sums mean on a machine of a given number of cores.
# Usage: tools/ci-cost.sh [build dir] [cores]
set -eu
build=${1:-build-test}
cores=${2:-2}
log="$build/.ninja_log"
costs="$build/Testing/Temporary/CTestCostData.txt"
[ -f "$log" ] || { echo "no $log: build first" >&2; exit 1; }

# A target built more than once keeps only its last job, as a clean build would have it.
jobs=$(mktemp)
trap 'rm -f "$jobs"' EXIT
awk -F'\t' '!/^#/ && NF >= 4 { t[$4] = ($2 - $1) / 1000.0 }
            END { for (k in t) printf "%.1f\t%s\n", t[k], k }' "$log" | sort -rn >"$jobs"
build_s=$(awk -F'\t' '{ s += $1 } END { printf "%.0f", s }' "$jobs")
echo "compile and link jobs: $(wc -l <"$jobs") jobs, ${build_s} s in all"
echo "ten costliest jobs (s):"
head -n 10 "$jobs" | sed 's/^/  /'

test_s=0
if [ -f "$costs" ]; then
    # Lines "<test> <runs> <average seconds>" up to the "---" line of failed tests.
    test_s=$(awk '/^---/ { exit } NF == 3 { s += $3 } END { printf "%.0f", s }' "$costs")
    echo "tests (a suite each, a case each where registered so): $(awk '/^---/ { exit } NF == 3 { n++ } END { print n + 0 }' "$costs"), ${test_s} s in all"
    echo "ten costliest suites (s):"
    awk '/^---/ { exit } NF == 3 { printf "%.1f\t%s\n", $3, $1 }' "$costs" | sort -rn | head -n 10 | sed 's/^/  /'
else
    echo "tests: no $costs (run ctest first)"
fi
total=$((build_s + test_s))
# Job times are wall times: a build run with more jobs than cores counts each job's waits too.
echo "sum of job times: ${total} s; on ${cores} cores at least $((total / cores / 60)) min"
