#!/usr/bin/env bash
# Builds tactwrap and runs the whole test suite. Installs what it needs first.
set -euo pipefail
cd "$(dirname "$0")/.."

# The printer application's tests send jobs with ipptool and through a private cupsd's
# driverless queue, with the filters of cups-filters, read its DNS-SD announcement from a
# private avahi-daemon on a private D-Bus, use its web pages in Chromium, and make pictures of a
# known text with Ghostscript in DejaVu Sans; a job's Braille is checked against liblouis's own
# lou_translate; a German embosser reads pictures with Tesseract's German data. The package
# leg's debootstrap and ip are installed here too, before any leg runs apt-get alongside it.
scripts/install-deps.sh cups-ipp-utils cups-daemon cups-client cups-filters avahi-daemon \
  avahi-utils dbus zlib1g-dev chromium nodejs ghostscript fonts-dejavu-core liblouis-bin \
  tesseract-ocr-deu debootstrap iproute2
# The web pages' tests drive Debian's Chromium with Playwright and check them with axe-core.
npm ci --prefix printer_app/tests/web --no-audit --no-fund

# The Debian packages, built and tried in a fresh Debian 13 root, alongside the other legs: it
# builds in a root of its own and talks to its server in a network of its own. It keeps the
# temporary folder it was given, which its root's programs share.
sudo=()
((EUID == 0)) || sudo=(sudo)
package_log=build/test-package-trixie.log
mkdir -p build
"${sudo[@]}" scripts/test-package.sh trixie >"$package_log" 2>&1 &
package_test=$!

# The legs run with a temporary folder of this run's own. Each test makes its files in a scratch
# folder there that goes with the test, so whatever is left at the folder's top at the end was
# left by a test or a program it ran, and fails the run. A short name: Chromium's socket lies
# two folders below it, and a socket's path has at most 107 bytes.
TMPDIR=$(mktemp -d "${TMPDIR:-/tmp}/tw.XXXXXX")
export TMPDIR
# As /tmp is: the tests run programs as another user (the printer application as nobody, the
# shared-folder cases under valgrind, which makes its own files there).
chmod 1777 "$TMPDIR"
left_atop() {
  local status=$?
  # A leg that fails ends the run, and the package leg with it (which then cleans its root up).
  [[ -z $package_test ]] || kill "$package_test" 2>/dev/null || true
  if [[ -n $(ls -A "$TMPDIR") ]]; then
    echo "Left at the top of the temporary folder by the tests:"
    ls -lA "$TMPDIR"
    ((status != 0)) || status=1
  fi
  rm -rf "$TMPDIR"
  exit "$status"
}
trap left_atop EXIT

echo "PAPPL $(pkg-config --modversion pappl), the system's, for the Linux and sanitizer legs"
cmake -S . -B build/linux -DTACTWRAP_WERROR=ON >/dev/null
cmake --build build/linux -j "$(nproc)"
(cd build/linux && ctest --output-on-failure -j "$(nproc)")
scripts/test-windows.sh
scripts/test-sanitizers.sh
scripts/test-valgrind.sh
fuzz/run.sh 60
# The printer application's tests once more, on PAPPL 1.4 built from source with
# -Bsymbolic-functions, as some distributions link it; it says which PAPPL.
scripts/test-pappl.sh

# The package leg's steps, and its status.
if wait "$package_test"; then
  package_test=
  grep -E '^(==|All steps)' "$package_log"
else
  cat "$package_log"
  echo "scripts/test-package.sh trixie failed (its log: $package_log)"
  package_test=
  exit 1
fi
