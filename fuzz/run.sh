#!/usr/bin/env bash
# Builds the libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each for SECONDS (default 60) from its seeds in fuzz/seeds/<target>, then prints the
# executions and findings of each. For a longer search: fuzz/run.sh 3600.
# What a run learns is kept in build/fuzz/corpus/<target>, so the next run goes on from it.
# A finding is kept in build/fuzz/findings/<target>/; replay it with
#   build/fuzz/fuzz/<target> <file>
# and once fixed, copy it into fuzz/seeds/<target> so every later run checks it again.
# Exits 1 when any target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz

scripts/install-deps.sh clang libclang-rt-14-dev
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DTACTWRAP_FUZZ=ON \
  -DTACTWRAP_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null

# The targets are listed where they are defined, in fuzz/CMakeLists.txt.
mapfile -t targets <"$build/fuzz/targets.txt"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

failed=0
summary=()
for target in "${targets[@]}"; do
  corpus=$build/corpus/$target
  findings=$build/findings/$target
  rm -rf "$findings"
  seeds=fuzz/seeds/$target
  mkdir -p "$corpus" "$findings" "$seeds"
  echo "== $target: $seconds s"
  status=0
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >"$build/$target.log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  found=$(find "$findings" -type f | wc -l)
  if ((status != 0 || found != 0)); then
    failed=1
    tail -n 40 "$build/$target.log"
  fi
  summary+=("$(printf '%-28s %12s executions  %s findings' "$target" "${executions:-?}" "$found")")
done
printf '%s\n' "${summary[@]}"
exit "$failed"
