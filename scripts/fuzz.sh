#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each of them for SECONDS
# (default 60). New inputs go to build-fuzz/corpus/<target>/; the seeds in
# fuzz/corpus/<target>/ are read and stay as they are. Fails when a target finds a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/deps.sh test
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHROMA_FUZZ=ON \
  -DCHROMA_TESTS=OFF -DCHROMA_BENCH=OFF -DCHROMA_WERROR="${CHROMA_WERROR:-OFF}" >/dev/null
cmake --build build-fuzz
mapfile -t targets < build-fuzz/fuzz/targets.txt
for target in "${targets[@]}"; do
  [[ -n "$target" ]] || continue
  mkdir -p "build-fuzz/corpus/$target"
  seeds=()
  [[ -d "fuzz/corpus/$target" ]] && seeds=("fuzz/corpus/$target")
  echo "fuzzing $target for ${seconds}s"
  log="build-fuzz/$target.log"
  if ! "build-fuzz/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build-fuzz/ \
      "build-fuzz/corpus/$target" "${seeds[@]}" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "$target found a fault; the input that shows it is in build-fuzz/, the log in $log" >&2
    exit 1
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
done
