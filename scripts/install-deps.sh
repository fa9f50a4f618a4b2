#!/usr/bin/env bash
# Installs the Debian packages that the build and its tests need, and those the asking command
# names as arguments (the fuzzers' clang, valgrind, Wine, ...), when any is missing.
set -euo pipefail

packages=(cmake g++ make pkg-config googletest libgtest-dev liblouis-dev liblouis-data libpappl-dev
  libpoppler-cpp-dev libqpdf-dev libfreetype-dev libtesseract-dev
  libleptonica-dev tesseract-ocr-eng zlib1g-dev "$@")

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
