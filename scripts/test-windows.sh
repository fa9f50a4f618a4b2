#!/usr/bin/env bash
# Cross-builds the Windows programs with MinGW-w64 and runs the whole test suite under Wine.
# Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine wine64

cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DTACTWRAP_WERROR=ON >/dev/null
cmake --build build/windows -j 2

# A prefix of our own, made once. Then one server and Wine's own services stay up for the
# whole run: no test pays for Wine's start, and no service started by a test holds on to that
# test's output, which CTest would wait for. No Mono or Gecko: console programs need neither.
export WINEPREFIX="$PWD/build/windows/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine makes folders of its own in the temporary folder, which it leaves: they go with the leg.
wine_tmp=$(mktemp -d)
export TMPDIR=$wine_tmp
wineboot --init
wineserver --wait
wineserver --persistent
wineboot </dev/null >/dev/null 2>&1
trap 'wineserver --kill; rm -rf "$wine_tmp"' EXIT
# Once, on a loaded machine, Wine was seen not to start a sibling at all: a failed test gets one
# retry, and one that passes only then is named as flaky. A real fault fails the retry too.
cd build/windows
if ! ctest --output-on-failure -j 2; then
  mapfile -t failed < <(cut -d: -f2- Testing/Temporary/LastTestsFailed.log)
  echo "Retrying once: ${failed[*]}"
  ctest --output-on-failure -j 2 --rerun-failed
  printf 'FLAKY (passed only on its retry): %s\n' "${failed[@]}"
fi
