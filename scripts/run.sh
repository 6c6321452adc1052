#!/usr/bin/env bash
# Builds the program (installing missing packages first) and starts it with the given arguments.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHROMA_TESTS=OFF -DCHROMA_BENCH=OFF >/dev/null
cmake --build build --target chromaspindle
exec build/chromaspindle "$@"
