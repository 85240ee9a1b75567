#!/bin/sh
# callgrind.sh [BUILD_DIR]: instruction counts of the game benchmarks' cases,
# repeatable where timings on a shared machine are not. Each case runs many
# times in bench_game outside Google Benchmark; callgrind counts only inside the
# case itself (RunCase), and the figure is the count divided by the runs.
set -eu
build=$(cd "${1:-build}" && pwd)
command -v valgrind >/dev/null || { echo "callgrind: valgrind is missing" >&2; exit 1; }
cmake --build "$build" --target bench_game >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

count() {   # CASE RUNS
    valgrind --tool=callgrind --callgrind-out-file="$out/cg" --collect-atstart=no \
        --toggle-collect='*RunCase*' "$build/bench_game" --count "$1" "$2" >"$out/log" 2>&1 ||
        { cat "$out/log" >&2; exit 1; }
    total=$(sed -n 's/^==[0-9]*== Collected : //p' "$out/log")
    printf '%-28s %12d instructions per run (%s runs)\n' "$1" $((total / $2)) "$2"
}

# After an uncounted first run every run of a case does the same work, so a
# few runs give its exact count.
for name in $("$build/bench_game" --list); do count "$name" 10; done
