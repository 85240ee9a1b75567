#!/bin/sh
# Builds the fuzz programs with clang and runs them from their seeds.
#   scripts/fuzz.sh [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET...]
#   scripts/fuzz.sh -k TARGET FILE NAME "WHY"
# Each target runs until it has made RUNS executions or SECONDS have passed
# (default: 10 million, one hour), JOBS targets at once (default 6), the next
# starting as one ends. Working corpora, findings and logs go to
# build-fuzz/fuzz/{corpus,findings,logs}/TARGET.
# A finding is a file there. Once its fault is mended, -k keeps it for good as
# tests/corpus/TARGET/NAME.hex (a variant's in its target's folder); the
# corpus test then names the outcome to write on its "# expect:" line.
set -eu
self=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
cd "$(dirname "$0")/.."
seconds=3600
runs=10000000
jobs=6
build=${FUZZ_BUILD:-build-fuzz}
keep() {
    out=tests/corpus/${1%%_*}/$3.hex
    { printf '# Found by fuzz_%s: %s\n# expect: ?\n' "$1" "$4"; od -An -tx1 -v "$2" | sed 's/^ //'; } >"$out"
    echo "kept as $out"
}
# One target, its log in logs/TARGET.log; fails on a finding.
run_one() {
    t=$1
    corpus=$build/fuzz/corpus/$t
    findings=$build/fuzz/findings/$t
    mkdir -p "$corpus" "$findings" "$build/fuzz/logs"
    inputs=${t%%_*}   # a variant, gif_small, shares the seeds and dictionary of gif
    dict=""
    [ -f "fuzz/dict/$inputs.dict" ] && dict="-dict=fuzz/dict/$inputs.dict"
    # The game's own stderr (the database reader's lines) would drown the figures;
    # libFuzzer keeps its own. A finding is replayed to see its report.
    exec "$build/fuzz_$t" -runs="$runs" -max_total_time="$seconds" -print_final_stats=1 \
        -timeout=25 -rss_limit_mb=4096 -close_fd_mask=2 -artifact_prefix="$findings/" $dict \
        "$corpus" "$build/fuzz/seeds/$inputs" >"$build/fuzz/logs/$t.log" 2>&1
}
usage() {
    echo "usage: $0 [-t SECONDS] [-n RUNS] [-j JOBS] [TARGET...] | -k TARGET FILE NAME WHY" >&2
    exit 2
}
while getopts t:n:j:kr: option; do
    case $option in
        t) seconds=$OPTARG ;;
        n) runs=$OPTARG ;;
        j) jobs=$OPTARG ;;
        k) shift $((OPTIND - 1)); [ $# -eq 4 ] || usage
           keep "$@"; exit 0 ;;
        r) run_one "$OPTARG" ;;   # the script's own call for each target
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
targets=$*

CC=clang CXX=clang++ cmake -S . -B "$build" -DVANTOREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# The asset tools run under the sanitizers too; the libraries they draw with
# keep blocks until exit, which is not ours to report. Without names, every
# fuzz program is built and run.
programs=""
for t in $targets; do programs="$programs fuzz_$t"; done
ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j"$(nproc)" ${programs:+--target $programs}
[ -n "$targets" ] || targets=$(cd "$build" && ls fuzz_* | sed 's/^fuzz_//')

status=0
export FUZZ_BUILD="$build"
printf '%s\n' $targets | xargs -P "$jobs" -I '{}' "$self" -t "$seconds" -n "$runs" -r '{}' || status=1
for t in $targets; do
    log=$build/fuzz/logs/$t.log
    printf '%-13s %s\n' "$t" "$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1)"
    ls "$build/fuzz/findings/$t" | sed "s|^|              finding: $build/fuzz/findings/$t/|"
done
exit $status
