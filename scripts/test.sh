#!/usr/bin/env bash
# Builds everything (installing missing packages first) and runs every test through CTest.
# With --sanitize it does the same in build-asan under AddressSanitizer and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
dir=build
flags=(-DCMAKE_BUILD_TYPE=Release -DCHROMA_TESTS=ON -DCHROMA_BENCH=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  dir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHROMA_SANITIZE=ON -DCHROMA_TESTS=ON -DCHROMA_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
fi
# CI sets CHROMA_WERROR=ON to fail on new warnings; a local run is built without -Werror.
flags+=(-DCHROMA_WERROR="${CHROMA_WERROR:-OFF}")
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir"
cd "$dir"
ctest --output-on-failure -j "$(nproc)"
