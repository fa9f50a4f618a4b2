# Sourced by the benchmark's scripts that pty_reader runs in a folder holding the printer
# application and tactform.ini: starts the application (as nobody when run as root, as it
# refuses root) with a printer "bench" on pty_reader's line, stops it when the script ends, and
# sets port, app_pid and idle_kb, its resident memory with the printer and no job.
rm -rf tmp home
mkdir tmp home
as_app=()
if ((EUID == 0)); then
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
