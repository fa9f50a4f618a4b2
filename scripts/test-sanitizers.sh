#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# unit and end-to-end suite on it. Any report ends the program that made it with a failure,
# so the test that ran it fails: tactwrap's reports reach the end-to-end checks through its
# standard error and exit status.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

build=build/sanitizers
cmake -S . -B "$build" -DTACTWRAP_WERROR=ON -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  >/dev/null
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
# The printer application runs as nobody when the tests run as root, and the checkout may lie
# in a folder only root may enter (/root): the leak checker, which fails a program whose
# suppressions it cannot read, reads them from a copy open to all.
shared=$(mktemp -d)
trap 'rm -rf "$shared"' EXIT
install -m 644 scripts/lsan.supp "$shared/"
chmod 755 "$shared"
# A sub-command's standard error is part of what the tests check: no list of the suppressions.
export LSAN_OPTIONS=suppressions=$shared/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1
(cd "$build" && ctest --output-on-failure -j "$(nproc)")
