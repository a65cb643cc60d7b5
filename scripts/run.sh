#!/usr/bin/env bash
# Installs what is missing, builds the program folder and starts the agent: on the display when
# there is one, headless (Qt offscreen) otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=OFF >/dev/null
cmake --build build/release --target Quorvel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen
fi
exec build/release/bin/Quorvel
