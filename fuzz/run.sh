#!/usr/bin/env bash
# Builds the libFuzzer programs with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# each for SECONDS (default 60) from its seeds in fuzz/seeds/<target>, two at a time (the test
# machine has two cores), then prints the executions and findings of each. For a longer
# search: fuzz/run.sh 3600.
# What a run learns is kept in build/fuzz/corpus/<target>, so the next run goes on from it.
# A finding is kept in build/fuzz/findings/<target>/; replay it with
#   build/fuzz/fuzz/<target> <file>
# and once fixed, copy it into fuzz/seeds/<target> so every later run checks it again.
# Exits 1 when any target found anything.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=build/fuzz
side_by_side=2

scripts/install-deps.sh clang libclang-rt-14-dev
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=OFF -DTACTWRAP_FUZZ=ON \
  -DTACTWRAP_WERROR=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" >/dev/null

# The targets are listed where they are defined, in fuzz/CMakeLists.txt.
mapfile -t targets <"$build/fuzz/targets.txt"
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

# An input that takes longer than 10 s, or makes a program hold more than 2 GiB, counts as a
# finding. A C library's allocation past 1 GiB fails, as it does in the PDF and picture programs,
# which run within 1 GiB of address space, and the library says it is out of memory; a C++
# allocation past it is a finding too.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}allocator_may_return_null=1:max_allocation_size_mb=1024
limits=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048)

fuzz() {
  local target=$1 corpus=$build/corpus/$1 findings=$build/findings/$1 seeds=fuzz/seeds/$1
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings" "$seeds"
  local status=0
  "$build/fuzz/$target" -max_total_time="$seconds" "${limits[@]}" -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" "$seeds" >"$build/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/$target.status"
}

for target in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= side_by_side)); do wait -n || true; done
  echo "== $target: $seconds s"
  fuzz "$target" &
done
wait

failed=0
summary=()
for target in "${targets[@]}"; do
  status=$(cat "$build/$target.status")
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$target.log")
  found=$(find "$build/findings/$target" -type f | wc -l)
  if ((status != 0 || found != 0)); then
    failed=1
    echo "== $target found something:"
    tail -n 40 "$build/$target.log"
  fi
  summary+=("$(printf '%-28s %12s executions  %s findings' "$target" "${executions:-?}" "$found")")
done
printf '%s\n' "${summary[@]}"
exit "$failed"
