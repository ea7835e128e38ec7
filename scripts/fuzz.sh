#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz/ and runs each one on its seed corpus
# (tests/fuzz/corpus/NAME) for a bounded time. A broken promise or crash stops with the
# input kept in build-fuzz/crashes/ and a non-zero exit.
# Usage: scripts/fuzz.sh [SECONDS-EACH [NAME...]]   (default 12 s each, every fuzzer)
# Environment: PELLANI_JOBS  parallel build jobs; the rest as in setup.sh.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/configure.sh"
build=$root/build-fuzz
seconds=${1:-12}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(save move setup settings options)

pellani_configure fuzz "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g" \
    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" -DBUILD_TESTING=OFF -DPELLANI_FUZZ=ON
cmake --build "$build" -j "$jobs" --target "${names[@]/#/fuzz_}"

mkdir -p "$build/crashes"
status=0
for name in "${names[@]}"; do
    # The corpus grown here stays in build-fuzz; the committed seeds are only read.
    work=$build/corpus/$name
    mkdir -p "$work"
    log=$build/fuzz-$name.log
    if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$build/crashes/$name-" \
        "$work" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1; then
        runs=$(awk '/stat::number_of_executed_units/ { print $2 }' "$log")
        rate=$(awk '/stat::average_exec_per_sec/ { print $2 }' "$log")
        echo "fuzz: $name: ${runs:-?} runs in ${seconds} s (${rate:-?}/s), no fault"
    else
        tail -n 40 "$log" >&2
        echo "fuzz: $name: FAILED (input kept in $build/crashes/, log $log)" >&2
        status=1
    fi
done
exit $status
