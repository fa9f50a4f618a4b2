#!/usr/bin/env bash
# Builds tactwrap and runs the whole test suite. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh cups-daemon cups-client  # the CUPS backend tests start a private cupsd

cmake -S . -B build/linux -DTACTWRAP_WERROR=ON >/dev/null
cmake --build build/linux -j "$(nproc)"
(cd build/linux && ctest --output-on-failure -j "$(nproc)")
scripts/test-windows.sh
scripts/test-sanitizers.sh
scripts/test-valgrind.sh
fuzz/run.sh 60
