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

rm -rf tmp home ipp.figures
mkdir tmp home
as_app=()
if ((EUID == 0)); then  # the application refuses root
    as_app=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chown nobody tmp home
    chmod 755 . ..
    chmod 666 "$RAREDE_COM1"
fi
app=("${as_app[@]}" env HOME="$PWD/home" TMPDIR="$PWD/tmp" ./tactwrap-printer-app)
port=$((20000 + RANDOM % 20000))
"${app[@]}" server -o server-port="$port" -o listen-hostname=localhost \
    -o spool-directory="$PWD/home/spool" 3>&- &
app_pid=$!
trap 'kill "$app_pid"; wait "$app_pid" || true' EXIT
for ((k = 0; k < 100; ++k)); do
    (exec 4<>"/dev/tcp/localhost/$port") 2>/dev/null && break
    sleep 0.1
done
"${app[@]}" add -d bench -v "tactwrap:$RAREDE_COM1?config=$PWD/tactform.ini" -m varnok_d2
sleep 1
# setpriv and env exec the application, so it keeps their process id.
idle_kb=$(awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status")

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
