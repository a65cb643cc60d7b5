#!/usr/bin/env bash
# Builds and runs every benchmark of the release build and prints its figures.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release --target quorvel_benchmarks Quorvel
for b in build/release/benchmarks/*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
