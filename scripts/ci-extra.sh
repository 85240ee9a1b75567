#!/bin/sh
# The checks beyond the test suite:
#   1. the whole suite built by clang with AddressSanitizer and
#      UndefinedBehaviorSanitizer and run, leaks reported by LeakSanitizer, a
#      whole headless game (start, menu, play, pause, stop) among them;
#   2. every fuzz program, from the same build, run for a short fixed time from
#      its seeds and kept cases (a lighter variant for half of it);
#   3. the sound tests under ThreadSanitizer.
# One sanitizer build serves the suite and the fuzz programs, to stay well
# inside CI's time on a two-core machine.
# Any finding fails the script.
set -eu
cd "$(dirname "$0")/.."
jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-60}
step() { printf '\n== %s\n' "$*"; }

# The asset tools run under the sanitizers too; the drawing and font libraries
# they use keep blocks until exit, which is not ours to report.
# build DIR "TARGETS" CMAKE-OPTIONS...: an empty target list builds everything.
# -O1 and line tables only: sanitizer builds compile much faster so, and their
# reports still name every line.
build() {
    dir=$1; targets=$2; shift 2
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" "$@" >/dev/null
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$dir" -j"$jobs" ${targets:+--target $targets}
}

step "AddressSanitizer, UndefinedBehaviorSanitizer, LeakSanitizer: the whole suite"
CC=clang CXX=clang++ build build-asan "" -DVANTOREL_FUZZ=ON
# Allocations that fail return null, as the program expects to see them; the
# only leaks not reported are Xlib's own, behind SDL, in the whole-program tests.
printf 'leak:libX11.so\n' >build-asan/lsan.supp
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/build-asan/lsan.supp
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The fresh-clone test and the package test build without the sanitizers
# whatever the suite's build, and the page's tests load the page emscripten
# built: the README's run of them is enough.
ctest --test-dir build-asan --output-on-failure -j"$jobs" -E '^(readme|web|package)[.]'
step "LeakSanitizer: a whole headless game, start to stop"
(cd build-asan && ./test_game --gtest_filter='Lifecycle*')

step "ThreadSanitizer: the sound tests"
build build-tsan "test_sound test_sound_sdl" -DVANTOREL_TSAN=ON
# The sound tests play the built archive: the sanitizer build's is the same.
cp build-asan/index.bin build-asan/data.bin build-tsan/
(cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ./test_sound && TSAN_OPTIONS=halt_on_error=1 ./test_sound_sdl)

step "Fuzzing: every target for ${fuzz_seconds} s, every lighter variant for half that"
findings=build-asan/fuzz/ci-findings
rm -rf "$findings"
status=0
run_target() {
    t=$1
    inputs=${t%%_*}   # a variant, gif_small, shares the seeds and dictionary of gif
    seconds=$fuzz_seconds
    [ "$inputs" != "$t" ] && seconds=$((fuzz_seconds / 2))
    mkdir -p "$findings/$t" "build-asan/fuzz/ci-corpus/$t"
    dict=""
    [ -f "fuzz/dict/$inputs.dict" ] && dict="-dict=fuzz/dict/$inputs.dict"
    if ! "build-asan/fuzz_$t" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/$t/" $dict \
        "build-asan/fuzz/ci-corpus/$t" "build-asan/fuzz/seeds/$inputs" >"$findings/$t.log" 2>&1; then
        echo "fuzz_$t: FINDING"; tail -n 20 "$findings/$t.log"; return 1
    fi
    echo "fuzz_$t: $(grep -E '^#[0-9]+' "$findings/$t.log" | tail -n 1)"
}
# Every fuzz program the build made, two at a time: CI machines may have two
# cores. The targets first and the variants after, so that a pair shares its time.
set -- $(cd build-asan && ls fuzz_* | sed 's/^fuzz_//' | awk '{ print (index($0, "_") > 0), $0 }' | sort | cut -d' ' -f2)
[ $# -gt 0 ] || { echo "no fuzz programs in build-asan"; exit 1; }
while [ $# -gt 0 ]; do
    run_target "$1" & first=$!
    second=""
    if [ $# -gt 1 ]; then run_target "$2" & second=$!; fi
    wait $first || status=1
    [ -n "$second" ] && { wait $second || status=1; }
    shift; [ $# -gt 0 ] && shift
done
exit $status
