#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build with warnings as errors,
# the unit tests under address and undefined-behaviour sanitizers, the thread tests under
# ThreadSanitizer, and each fuzz target for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=$(nproc)
# ccache keeps objects between runs on one machine; paths relative to the checkout let a fresh
# clone elsewhere reuse them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fuzz_seconds=${QUORVEL_FUZZ_SECONDS:-15}

echo "== build and test (release, -Werror)"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON >/dev/null
cmake --build build/release -j"$jobs"
ctest --test-dir build/release -j"$jobs" --output-on-failure --timeout 600

echo "== unit tests under address and undefined-behaviour sanitizers (clang, also the fuzz build)"
CC=clang CXX=clang++ cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build/asan -j"$jobs" --target quorvel_unit_tests quorvel_fuzzers
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -L unit -j"$jobs" --output-on-failure --timeout 600

echo "== thread tests under ThreadSanitizer"
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON \
  -DQUORVEL_TSAN=ON -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build/tsan -j"$jobs" --target quorvel_thread_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L threads -j"$jobs" --output-on-failure \
  --timeout 600 --no-tests=ignore

echo "== fuzz targets, ${fuzz_seconds}s each"
for alvo in build/asan/fuzzers/*; do
  [ -x "$alvo" ] || continue
  nome=$(basename "$alvo")
  corpus=$(mktemp -d)
  [ -d "fuzz/$nome/corpus" ] && cp -r "fuzz/$nome/corpus/." "$corpus/"
  echo "-- $nome"
  "$alvo" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" 2>&1 | tail -n 3
  rm -rf "$corpus"
done
echo "all test stages passed"
