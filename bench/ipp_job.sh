#!/usr/bin/env bash
# Run by pty_reader in a folder holding tactwrap, its real stand-in siblings, the printer
# application, tactform.ini, input.txt and ipp_job.test: starts the application with a printer
# on pty_reader's line (RAREDE_COM1), then times a 20-copy job of input.txt sent over IPP
# (ipptool, which asks for the job's state until it is completed) and the same tactwrap run
# started directly, in turns, then more jobs up to 200. Writes "ipp-ms direct-ms idle-KiB
# after-200-jobs-KiB" (the times medians) to ipp.figures.
# Standard output is the line itself, so everything else goes to standard error.
set -euo pipefail
exec 3>&1 1>&2
runs=21

rm -f ipp.figures
# shellcheck source=bench/app_server.sh
source "$(dirname "$0")/app_server.sh"

ms() {  # the microseconds a command takes; a failed command ends the benchmark
    local start
    start=$(date +%s%N)
    "$@" >/dev/null 3>&- || { echo "failed: $*" >&2; exit 1; }
    echo $((($(date +%s%N) - start) / 1000))
}
ipp=() direct=()
send() { ms ipptool -d copies=20 -f input.txt "ipp://localhost:$port/ipp/print/bench" ipp_job.test; }
run() { ms ./tactwrap input.txt /X:20; }
for ((i = -1; i < runs; ++i)); do  # the first pair only warms up; the order swaps each time
    if ((i % 2)); then
        a=$(send)
        b=$(run)
    else
        b=$(run)
        a=$(send)
    fi
    ((i < 0)) || { ipp+=("$a"); direct+=("$b"); }
done
# What jobs leave behind in the application: its resident memory once 200 jobs have been through.
for ((j = runs + 1; j < 200; ++j)); do
    ms ipptool -d copies=1 -f input.txt "ipp://localhost:$port/ipp/print/bench" ipp_job.test >/dev/null
done
jobs_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
awk -v a="$(median "${ipp[@]}")" -v b="$(median "${direct[@]}")" -v m="$idle_kb" -v j="$jobs_kb" \
    'BEGIN { printf "%.1f %.1f %d %d\n", a / 1000, b / 1000, m, j }' >ipp.figures
