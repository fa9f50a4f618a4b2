#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and any named as arguments,
# when any is missing.
set -euo pipefail

# clang and its runtime libraries build the fuzzers; valgrind checks the end-to-end runs.
packages=(cmake g++ make pkg-config googletest libgtest-dev liblouis-dev liblouis-data clang
  libclang-rt-14-dev valgrind "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=()
  ((EUID == 0)) || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
