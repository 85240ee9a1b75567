#!/bin/sh
# Builds the fuzz programs with clang and runs them from their seeds.
#   scripts/fuzz.sh [-t SECONDS] [-n RUNS] [TARGET...]
#   scripts/fuzz.sh -k TARGET FILE NAME "WHY"
# Each target runs until it has made RUNS executions or SECONDS have passed
# (default: 10 million, one hour), all targets at once. Working corpora,
# findings and logs go to build-fuzz/fuzz/{corpus,findings,logs}/TARGET.
# A finding is a file there. Once its fault is mended, -k keeps it for good as
# tests/corpus/TARGET/NAME.hex; the corpus test then names the outcome to
# write on its "# expect:" line.
set -eu
cd "$(dirname "$0")/.."
seconds=3600
runs=10000000
keep() {
    out=tests/corpus/$1/$3.hex
    { printf '# Found by fuzz_%s: %s\n# expect: ?\n' "$1" "$4"; od -An -tx1 -v "$2" | sed 's/^ //'; } >"$out"
    echo "kept as $out"
}
while getopts t:n:k option; do
    case $option in
        t) seconds=$OPTARG ;;
        n) runs=$OPTARG ;;
        k) shift $((OPTIND - 1)); [ $# -eq 4 ] || { echo "usage: $0 -k TARGET FILE NAME WHY" >&2; exit 2; }
           keep "$@"; exit 0 ;;
        *) echo "usage: $0 [-t SECONDS] [-n RUNS] [TARGET...] | -k TARGET FILE NAME WHY" >&2; exit 2 ;;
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
