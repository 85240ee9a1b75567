#!/bin/sh
# Builds the fuzz programs with clang and runs them from their seeds.
#   scripts/fuzz.sh [-t SECONDS] [-n RUNS] [TARGET...]
# Each target runs until it has made RUNS executions or SECONDS have passed
# (default: 10 million, one hour), all targets at once. Working corpora,
# findings and logs go to build-fuzz/fuzz/{corpus,findings,logs}/TARGET.
# A finding is a file there; keep it in tests/corpus with scripts/fuzz-keep.sh.
set -eu
cd "$(dirname "$0")/.."
seconds=3600
runs=10000000
while getopts t:n: option; do
    case $option in
        t) seconds=$OPTARG ;;
        n) runs=$OPTARG ;;
        *) echo "usage: $0 [-t SECONDS] [-n RUNS] [TARGET...]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
targets=${*:-"archive font gif pack prc prefs progress sound"}
build=${FUZZ_BUILD:-build-fuzz}

CC=clang CXX=clang++ cmake -S . -B "$build" -DVANTOREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The asset tools run under the sanitizers too; the libraries they draw with
# keep blocks until exit, which is not ours to report.
programs=""
for t in $targets; do programs="$programs fuzz_$t"; done
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j"$(nproc)" --target $programs

status=0
pids=""
for t in $targets; do
    corpus=$build/fuzz/corpus/$t
    findings=$build/fuzz/findings/$t
    mkdir -p "$corpus" "$findings" "$build/fuzz/logs"
    dict=""
    [ -f "fuzz/dict/$t.dict" ] && dict="-dict=fuzz/dict/$t.dict"
    # The game's own stderr (the database reader's lines) would drown the figures;
    # libFuzzer keeps its own. A finding is replayed to see its report.
    "$build/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=25 -rss_limit_mb=4096 -close_fd_mask=2 -artifact_prefix="$findings/" $dict \
        "$corpus" "$build/fuzz/seeds/$t" >"$build/fuzz/logs/$t.log" 2>&1 &
    pids="$pids $!"
done
for pid in $pids; do wait "$pid" || status=1; done
for t in $targets; do
    log=$build/fuzz/logs/$t.log
    printf '%-9s %s\n' "$t" "$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1)"
    ls "$build/fuzz/findings/$t" | sed "s|^|          finding: $build/fuzz/findings/$t/|"
done
exit $status
