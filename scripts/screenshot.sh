#!/usr/bin/env bash
# Makes docs/printer-page.png, the printer application's page of an embosser, in headless
# Chromium: a private application from the build tree, an embosser with the example settings on
# a serial line that is not plugged in, and a job waiting for it. Build first (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/linux
device=/dev/ttyUSB0
picture=docs/printer-page.png
if [[ ! -x $build/tactwrap-printer-app ]]; then
  echo "Build the printer application first: scripts/test.sh" >&2
  exit 1
fi
# The picture shows the line unplugged; a real embosser there would emboss the letter.
if [[ -e $device ]]; then
  echo "$device exists here: an embosser on it would emboss the letter. Unplug it first." >&2
  exit 1
fi
[[ -d printer_app/tests/web/node_modules ]] ||
  npm ci --prefix printer_app/tests/web --no-audit --no-fund

work=$(mktemp -d)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
mkdir -p "$work/bin" "$work/spool" "$work/home" "$work/tmp"
# The programs the application finds beside its own file; the page asks the recognition program
# which language pictures are read in.
cp "$build/tactwrap-printer-app" "$build/tactwrap" "$build/tactwrap-pdf-text" \
  "$build/tactwrap-recognize" "$work/bin/"
cp examples/tactform.ini "$work/embosser.ini"
printf 'Dear reader,\n\nThe cat and the dog sat on 12 mats.\n' > "$work/letter.txt"
chmod 644 "$work/embosser.ini" "$work/letter.txt"

# The application refuses root: it then runs as nobody, as its tests do.
as=()
if ((EUID == 0)); then
  chown nobody:nogroup "$work/spool" "$work/home" "$work/tmp"
  as=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi
application=("${as[@]}" env HOME="$work/home" TMPDIR="$work/tmp" "$work/bin/tactwrap-printer-app")
app() { "${application[@]}" "$@"; }

port=$((20000 + RANDOM % 20000))
# Not through app(): in a function's background subshell $! would be that subshell, and the
# cleanup would leave the server running.
"${application[@]}" server -o server-port=$port -o listen-hostname=localhost \
  -o spool-directory="$work/spool" -o log-file="$work/home/log" &
server=$!
base=http://127.0.0.1:$port
for _ in $(seq 100); do
  curl -sf -o /dev/null "$base/" && break
  sleep 0.2
done
app add -d embosser -v "tactwrap:$device?config=$work/embosser.ini" -m varnok_d2
app submit -d embosser -t letter.txt "$work/letter.txt" >/dev/null
for _ in $(seq 100); do
  curl -sf "$base/status?id=1" | grep -q "does not exist" && break
  sleep 0.2
done
node printer_app/tests/web/pages.mjs screenshot "$base" "$PWD/$picture"
app cancel -d embosser -a >/dev/null
