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
# builds in a root of its own and talks to its server in a network of its own.
sudo=()
((EUID == 0)) || sudo=(sudo)
package_log=build/test-package-trixie.log
mkdir -p build
"${sudo[@]}" scripts/test-package.sh trixie >"$package_log" 2>&1 &
package_test=$!
# A leg that fails ends the run, and the package leg with it (which then cleans its root up).
trap 'kill "$package_test" 2>/dev/null' EXIT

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
  trap - EXIT
  grep -E '^(==|All steps)' "$package_log"
else
  cat "$package_log"
  echo "scripts/test-package.sh trixie failed (its log: $package_log)"
  exit 1
fi
