#!/bin/sh
# Builds every benchmark program and runs each; arguments go to every program
# (for example --benchmark_repetitions=5).
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target benchmarks
for program in build/bench_*; do
    echo "== $program"
    "$program" "$@"
done
