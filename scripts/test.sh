#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build with warnings as errors,
# the unit tests under address and undefined-behaviour sanitizers, the thread tests under
# ThreadSanitizer, the Debian package installed into a fresh Debian 12 root, and each fuzz target
# for a few seconds. Each stage has its own build folder
# (build/test, build/asan, build/tsan) with every option set here, so the run and benchmark
# scripts never change what this one builds. The time of each stage is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --tests
jobs=$(nproc)
# ccache keeps objects between runs on one machine; paths relative to the checkout let a fresh
# clone elsewhere reuse them.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
fuzz_seconds=${QUORVEL_FUZZ_SECONDS:-15}
opcoes_comuns=(-G Ninja -DQUORVEL_SANITIZE=OFF -DQUORVEL_TSAN=OFF -DQUORVEL_FUZZ=OFF)

tempos=()
etapa() {
  local nome=$1 inicio=$SECONDS
  shift
  echo "== $nome"
  "$@"
  tempos+=("$(printf '%5ds  %s' $((SECONDS - inicio)) "$nome")")
}

completo() {
  cmake -S . -B build/test "${opcoes_comuns[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEL_WERROR=ON -DQUORVEL_BENCH=ON >/dev/null
  cmake --build build/test -j"$jobs"
  ctest --test-dir build/test -j"$jobs" --output-on-failure --timeout 600
}

sanitizado() {
  CC=clang CXX=clang++ cmake -S . -B build/asan "${opcoes_comuns[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DQUORVEL_WERROR=OFF -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF >/dev/null
  cmake --build build/asan -j"$jobs" --target quorvel_unit_tests quorvel_fuzzers
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan -L unit -j"$jobs" --output-on-failure --timeout 600
}

threads() {
  cmake -S . -B build/tsan "${opcoes_comuns[@]}" -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_WERROR=ON \
    -DQUORVEL_TSAN=ON -DQUORVEL_BENCH=OFF >/dev/null
  cmake --build build/tsan -j"$jobs" --target quorvel_thread_tests
  TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build/tsan -L threads -j"$jobs" \
    --output-on-failure --timeout 600 --no-tests=ignore
}

# Runs one fuzz target over a copy of its regression inputs; its output goes to $2 and its exit
# status to $2.rc.
fuzz_alvo() {
  local alvo=$1 saida=$2 nome corpus rc=0
  nome=$(basename "$alvo")
  corpus=$(mktemp -d)
  [ -d "fuzz/$nome/corpus" ] && cp -r "fuzz/$nome/corpus/." "$corpus/"
  "$alvo" -max_total_time="$fuzz_seconds" -print_final_stats=0 "$corpus" >"$saida" 2>&1 || rc=$?
  rm -rf "$corpus"
  echo "$rc" >"$saida.rc"
}

# One target per core at a time: each still fuzzes for its full time, on a core of its own.
fuzz() {
  local saidas alvo nome falhou=0
  saidas=$(mktemp -d)
  for alvo in build/asan/fuzzers/*; do
    [ -x "$alvo" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
      wait -n || true
    done
    fuzz_alvo "$alvo" "$saidas/$(basename "$alvo")" &
  done
  wait
  for alvo in "$saidas"/*.rc; do
    nome=$(basename "$alvo" .rc)
    echo "-- $nome"
    if [ "$(cat "$alvo")" = 0 ]; then
      tail -n 3 "$saidas/$nome"
    else
      tail -n 60 "$saidas/$nome"
      falhou=1
    fi
  done
  rm -rf "$saidas"
  return "$falhou"
}

etapa "build and test (release, -Werror)" completo
etapa "Debian package: build, contents, install into a fresh Debian 12 root" \
  bash scripts/test-package.sh
etapa "unit tests under address and undefined-behaviour sanitizers (clang, also the fuzz build)" \
  sanitizado
etapa "thread tests under ThreadSanitizer" threads
etapa "fuzz targets, ${fuzz_seconds}s each" fuzz

echo "== stage times"
printf '%s\n' "${tempos[@]}"
echo "all test stages passed"
