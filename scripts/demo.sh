#!/usr/bin/env bash
# Prints a text on a virtual embosser and shows what the embosser received.
#
#   scripts/demo.sh [TEXT-FILE] [TACTWRAP-OPTIONS...]     e.g. scripts/demo.sh examples/letter.txt /X:3
#
# Installs what is missing, builds tactwrap with its stand-in translator and port sender, opens
# a virtual embosser on a pseudo-terminal, points the sender's COM1 at it and runs tactwrap in a
# scratch directory with examples/tactform.ini. The text defaults to examples/letter.txt; the
# options go to tactwrap unchanged.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

text=examples/letter.txt
if (($#)) && [[ -f $1 ]]; then
  text=$1
  shift
fi

scripts/install-deps.sh
cmake -S . -B build/linux >/dev/null
cmake --build build/linux -j "$(nproc)" --target tactwrap tactform rarede virtual-embosser >/dev/null
bin=$root/build/linux

# tactwrap reads tactform.ini from the current directory and writes its temporary file there.
work=$bin/demo
rm -rf "$work"
mkdir -p "$work"
cp examples/tactform.ini "$work/"
cp "$text" "$work/"
cd "$work"

coproc embosser { exec "$bin/virtual-embosser" --braille braille.txt; }
# bash drops the coprocess's variables and pipe once it has ended: keep copies.
embosser_pid=$embosser_PID
exec {embosser_out}<&"${embosser[0]}"
if ! read -r -t 10 device <&"$embosser_out"; then
  echo "demo: the virtual embosser did not start" >&2
  exit 1
fi
echo "Virtual embosser listening on $device"
echo

status=0
RAREDE_COM1=$device "$bin/tactwrap" "$(basename "$text")" "$@" || status=$?

echo
echo "=== What the embosser received ==="
kill -TERM "$embosser_pid"
cat <&"$embosser_out"
wait "$embosser_pid" || status=$((status ? status : $?))
echo "(The Braille is also in $work/braille.txt.)"
exit "$status"
