#!/usr/bin/env bash
# Runs clang-tidy with the checks kept in .clang-tidy over every source file in src/, using
# the compile commands of build/ (scripts/test.sh leaves them there). Fails on any finding.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
[[ -f build/compile_commands.json ]] || { echo "run scripts/test.sh first: no build/compile_commands.json" >&2; exit 1; }
if ! out=$(run-clang-tidy -p build -quiet -j "$(nproc)" "$PWD/src/" 2>&1); then
  echo "$out" >&2
  exit 1
fi
if grep -E -A3 '(warning|error): ' <<<"$out" >&2; then
  echo "clang-tidy found the above in src/" >&2
  exit 1
fi
echo "clang-tidy: src/ is clean"
