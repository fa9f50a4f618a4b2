#!/usr/bin/env bash
# Run by pty_reader in a folder holding tactwrap, its real stand-in siblings, the printer
# application with tactwrap-pdf-text and tactwrap-recognize, tactform.ini, picture_job.test and
# one A4 page of text at 300 dpi as page.jpg, page.png, page.pwg and page.urf: starts the
# application with a printer on pty_reader's line, notes its resident memory, sends 20 picture
# jobs, five in each format, one after the other, and notes its memory again once they are
# done. Writes "idle-KiB after-KiB" to pictures.figures.
# Standard output is the line itself, so everything else goes to standard error.
set -euo pipefail
exec 3>&1 1>&2

rm -f pictures.figures
# shellcheck source=bench/app_server.sh
source "$(dirname "$0")/app_server.sh"
for ((j = 0; j < 5; ++j)); do
    for picture in page.jpg:image/jpeg page.png:image/png page.pwg:image/pwg-raster \
        page.urf:image/urf; do
        ipptool -d format="${picture#*:}" -f "${picture%%:*}" \
            "ipp://localhost:$port/ipp/print/bench" picture_job.test 3>&- ||
            { echo "failed: ${picture%%:*}" >&2; exit 1; }
    done
done
sleep 1
after_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
echo "$idle_kb $after_kb" >pictures.figures
