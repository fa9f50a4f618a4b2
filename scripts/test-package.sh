#!/usr/bin/env bash
# Builds the Debian packages in a fresh Debian root and tries them as a school's machine would
# use them: install, a print through the service, an upgrade with a job waiting on a paused
# printer, remove and purge. Each step says what it checks; the first that fails ends the run
# and is named.
#   scripts/test-package.sh bookworm|trixie
# As root. The bootstrapped base is kept in /var/tmp/tactwrap-package-<suite>.tar, and the
# packages apt downloads in /var/tmp/tactwrap-package-<suite>-apt/, for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."

suite=${1:-}
case $suite in
  bookworm | trixie) ;;
  *) echo "usage: $0 bookworm|trixie" >&2; exit 2 ;;
esac
((EUID == 0)) || { echo "$0 needs root: it makes a root with debootstrap and mounts in it" >&2; exit 2; }
scripts/install-deps.sh debootstrap iproute2

mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache=/var/tmp/tactwrap-package-$suite.tar
apt_cache=/var/tmp/tactwrap-package-$suite-apt
# A base older than this is made again: its packages would mostly be upgraded anyway.
cache_days=7

scratch=$(mktemp -d /var/tmp/tactwrap-package-test.XXXXXX)
root=$scratch/root
mounts=()
netns_holder=
step_name=
started=$SECONDS

cleanup() {
  local status=$?
  set +e
  # The server and embossers started in the root end with it.
  if [[ -d $root/proc ]]; then
    for pid_file in "$root"/run/tactwrap-package-test/*.pid; do
      [[ -f $pid_file ]] && kill "$(cat "$pid_file")" 2>/dev/null
    done
  fi
  [[ -n $netns_holder ]] && kill "$netns_holder" 2>/dev/null
  local i
  for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
    umount --lazy "${mounts[i]}"
  done
  # Nothing under the root may still be mounted when it is removed: /dev is this machine's.
  if grep -qF " $root" /proc/self/mounts; then
    echo "not removed, still mounted: $root" >&2
    exit 1
  fi
  if ((status != 0)) && [[ -n $step_name ]]; then
    echo "FAILED: $step_name (logs in $scratch/logs)" >&2
    # The logs stay for a look; the root itself is removed.
    rm -rf "$root"
  else
    rm -rf "$scratch"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
mkdir -p "$scratch/logs"

step() {
  step_name=$1
  echo "== $step_name ($((SECONDS - started)) s)"
}
fail() {
  echo "   $*" >&2
  exit 1
}
mount_in_root() {  # mount_in_root OPTIONS... TARGET
  mount "$@"
  mounts+=("${@: -1}")
}
in_root() { chroot "$root" "$@"; }
# The tests' steps run in a network of their own, so the unit's port 8000 is free whatever
# runs on this machine.
in_net() { nsenter --net="/proc/$netns_holder/ns/net" chroot "$root" "$@"; }

# ---------------------------------------------------------------------------------------------
step "a fresh Debian $suite root made by debootstrap, or the cached one"
base_ok() {
  [[ -f $cache ]] && (($(date +%s) - $(stat -c %Y "$cache") < cache_days * 86400)) &&
    tar -tf "$cache" ./etc/debian_version >/dev/null 2>&1
}
if ! base_ok; then
  rm -f "$cache"
  debootstrap --variant=minbase "$suite" "$scratch/base" "$mirror" >"$scratch/logs/debootstrap.log" 2>&1 ||
    { tail -20 "$scratch/logs/debootstrap.log"; fail "debootstrap $suite failed"; }
  tar -C "$scratch/base" -cf "$cache.new" . && mv "$cache.new" "$cache"
  rm -rf "$scratch/base"
  echo "   made $cache"
else
  echo "   using $cache"
fi
mkdir "$root"
tar -C "$root" -xf "$cache"
grep -q . "$root/etc/debian_version" || fail "the root has no /etc/debian_version"
echo "   Debian $(cat "$root/etc/debian_version")"
mkdir -p "$apt_cache/partial"
# The root is a mount of its own, so that the server's mount namespace may make its mounts
# private, as systemd does.
mount_in_root --bind "$root" "$root"
mount_in_root --bind /proc "$root/proc"
mount_in_root --bind /dev "$root/dev"
mount_in_root --bind /dev/pts "$root/dev/pts"
mount_in_root --bind "$apt_cache" "$root/var/cache/apt/archives"
cp /etc/resolv.conf "$root/etc/resolv.conf"
printf '127.0.0.1 localhost\n::1 localhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
echo "deb $mirror $suite main" >"$root/etc/apt/sources.list"
# The downloaded packages stay for the next run.
rm -f "$root/etc/apt/apt.conf.d/docker-clean"
echo 'Binary::apt::APT::Keep-Downloaded-Packages "true";' >"$root/etc/apt/apt.conf.d/10keep"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
unset LANG LANGUAGE

# ---------------------------------------------------------------------------------------------
step "the build's dependencies install from debian/control"
mkdir -p "$root/build/tactwrap"
git ls-files -z | tar --null -T - -cf - | tar -C "$root/build/tactwrap" -xf -
{
  in_root apt-get update -q &&
    in_root apt-get install -y -q --no-install-recommends build-essential dpkg-dev lintian &&
    in_root sh -c 'cd /build/tactwrap && apt-get build-dep -y -q --no-install-recommends ./'
} >"$scratch/logs/build-deps.log" 2>&1 || { tail -20 "$scratch/logs/build-deps.log"; fail "see above"; }

# ---------------------------------------------------------------------------------------------
step "dpkg-buildpackage -b -us -uc builds the packages, the build's own tests passing"
build_packages() {  # build_packages LOG [DEB_BUILD_OPTIONS [dpkg-buildpackage options]]
  in_root env DEB_BUILD_OPTIONS="parallel=$(nproc) ${2:-}" \
    sh -c "cd /build/tactwrap && dpkg-buildpackage -b -us -uc ${3:-}" >"$scratch/logs/$1" 2>&1 ||
    { tail -40 "$scratch/logs/$1"; fail "dpkg-buildpackage failed"; }
}
build_packages build.log
grep -E "tests passed|tests failed" "$scratch/logs/build.log" | sed 's/^/   /'
grep -q "^100% tests passed" "$scratch/logs/build.log" || fail "dh_auto_test ran no tests"
version=$(in_root dpkg-parsechangelog -l /build/tactwrap/debian/changelog -S Version)
arch=$(in_root dpkg --print-architecture)
debs=("tactwrap_${version}_$arch.deb" "tactwrap-printer-app_${version}_$arch.deb")
for deb in "${debs[@]}"; do
  [[ -f $root/build/$deb ]] || fail "no $deb"
  echo "   $deb $(stat -c %s "$root/build/$deb") bytes"
done

# ---------------------------------------------------------------------------------------------
step "lintian finds no error in the packages"
in_root lintian --info --display-info "/build/tactwrap_${version}_$arch.changes" \
  >"$scratch/logs/lintian.log" 2>&1 || true
grep -v "running with root privileges" "$scratch/logs/lintian.log" | sed 's/^/   /'
echo "   $(grep -c '^E:' "$scratch/logs/lintian.log" || true) errors," \
  "$(grep -c '^W:' "$scratch/logs/lintian.log" || true) warnings"
! grep -q '^E:' "$scratch/logs/lintian.log" || fail "lintian reports errors"

# ---------------------------------------------------------------------------------------------
step "apt installs the packages with what they run: liblouis's tables, Tesseract's English data"
# What the checks below use, and systemd for its analyzer; it does not run in the root.
in_root apt-get install -y -q --no-install-recommends systemd cups-ipp-utils curl \
  >"$scratch/logs/install.log" 2>&1 || { tail -20 "$scratch/logs/install.log"; fail "see above"; }
in_root sh -c "cd /build && apt-get install -y -q ${debs[*]/#/./}" >>"$scratch/logs/install.log" 2>&1 ||
  { tail -20 "$scratch/logs/install.log"; fail "apt-get install failed"; }
for package in liblouis-data tesseract-ocr-eng; do
  in_root dpkg-query -W -f='${Status}' "$package" | grep -q "install ok installed" ||
    fail "$package was not installed with the packages"
done
unit_path=$(in_root dpkg -L tactwrap-printer-app | grep '/systemd/system/tactwrap-printer-app.service$') ||
  fail "the package holds no unit"
echo "   unit $unit_path"
# Enabled by the package's own scripts, as systemd starts it at boot.
[[ -L $root/etc/systemd/system/multi-user.target.wants/tactwrap-printer-app.service ]] ||
  fail "the unit was not enabled"

# ---------------------------------------------------------------------------------------------
step "systemd-analyze verify accepts the unit"
in_root systemd-analyze verify "$unit_path" >"$scratch/logs/verify.log" 2>&1 ||
  { cat "$scratch/logs/verify.log"; fail "systemd-analyze verify failed"; }
[[ -s $scratch/logs/verify.log ]] && sed 's/^/   /' "$scratch/logs/verify.log"
unit_value() { sed -n "s/^$1=//p" "$root$unit_path"; }
[[ $(unit_value DynamicUser) == yes && -z $(unit_value User) ]] ||
  fail "the unit does not run as a user of its own"

# ---------------------------------------------------------------------------------------------
step "the server starts as the unit starts it: its ExecStart, as a user in dialout, with its state folder"
# Where systemd does not run, as here, the unit's user and folders are made as systemd makes
# them: for DynamicUser=yes the state lies in /var/lib/private/<name>, which only root may
# enter, behind the link /var/lib/<name>; the service's own mount namespace makes it
# reachable, and gives it a /tmp of its own (PrivateTmp, which DynamicUser implies).
unshare --net sleep infinity &
netns_holder=$!
until [[ $(readlink "/proc/$netns_holder/ns/net") != $(readlink /proc/self/ns/net) ]]; do
  kill -0 "$netns_holder" || fail "no network namespace"
  sleep 0.05
done
nsenter --net="/proc/$netns_holder/ns/net" ip link set lo up
state_name=$(unit_value StateDirectory)
user=$state_name
groups=$(unit_value SupplementaryGroups)
in_root useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
  --groups "$groups" "$user"
run=/run/tactwrap-package-test
mkdir -p "$root$run"
chmod 755 "$root$run"
state_link=/var/lib/$state_name
state_dir=/var/lib/private/$state_name
exec_start=$(unit_value ExecStart)
exec_start=${exec_start//'${STATE_DIRECTORY}'/$state_link}
environment=$(unit_value Environment)
environment=${environment//%S//var/lib}
server_log=$scratch/logs/server.log
start_server() {
  mkdir -p "$root/var/lib/private" "$root$state_dir"
  chmod 700 "$root/var/lib/private"
  ln -sfn "private/$state_name" "$root$state_link"
  in_root chown -R "$user:$user" "$state_dir"
  echo "--- started" >>"$server_log"
  # shellcheck disable=SC2086 # the unit's words, split as systemd splits them
  nsenter --net="/proc/$netns_holder/ns/net" chroot "$root" unshare --mount --propagation private sh -c '
    set -e
    mkdir -p /run/tactwrap-package-test/state
    mount --bind "$1" /run/tactwrap-package-test/state
    mount -t tmpfs -o mode=755 tmpfs /var/lib/private
    mkdir "$1"
    mount --bind /run/tactwrap-package-test/state "$1"
    mount -t tmpfs -o mode=1777 tmpfs /tmp
    shift
    exec "$@"' sh "$state_dir" setpriv --reuid="$user" --regid="$user" --init-groups -- \
    env -i PATH=/usr/bin:/bin STATE_DIRECTORY="$state_link" $environment $exec_start \
    >>"$server_log" 2>&1 &
  echo $! >"$root$run/server.pid"
  # Started once it answers and its log shows it.
  local tries
  for ((tries = 0; tries < 600; tries++)); do
    kill -0 "$(cat "$root$run/server.pid")" 2>/dev/null ||
      { tail -20 "$server_log"; fail "the server ended"; }
    in_net curl -sf -o /dev/null http://localhost:8000/ && return 0
    sleep 0.1
  done
  tail -20 "$server_log"
  fail "the server did not answer on port 8000"
}
stop_server() {
  local pid
  pid=$(cat "$root$run/server.pid")
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$root$run/server.pid"
}
start_server
# By number: this machine's names for them differ from the root's.
server_status=/proc/$(cat "$root$run/server.pid")/status
server_uid=$(awk '/^Uid:/ { print $2 }' "$server_status")
server_groups=$(sed -n 's/^Groups:\s*//p' "$server_status")
dialout=$(in_root getent group "$groups" | cut -d: -f3)
echo "   running as uid $server_uid ($user), groups $server_groups (dialout is $dialout)"
[[ $server_uid == "$(in_root id -u "$user")" && $server_uid != 0 ]] || fail "the server runs as uid $server_uid"
[[ " $server_groups " == *" $dialout "* ]] || fail "the server is not in the group $groups"
[[ -d $root$state_dir/spool ]] || fail "no spool folder in $state_dir"

# ---------------------------------------------------------------------------------------------
step "a printer added on the web page, on a pseudo-terminal, prints a text job whose bytes arrive"
line=$run/line  # the printers' device: a link to the embosser of the moment
start_embosser() {  # start_embosser NAME: a virtual embosser behind $line, as the server's user
  chroot "$root" sh -c "cd $run && exec setpriv --reuid=$user --regid=$user --init-groups -- \
    /usr/lib/tactwrap/virtual-embosser" >"$root$run/$1.out" 2>&1 &
  echo $! >"$root$run/$1.pid"
  local device tries
  for ((tries = 0; tries < 100; tries++)); do
    # It says first that there is no tactform.ini, and uses the defaults.
    device=$(grep -m 1 '^/dev/' "$root$run/$1.out" || true)
    [[ -n $device ]] && { ln -sfn "$device" "$root$line"; return 0; }
    sleep 0.1
  done
  fail "the virtual embosser did not start: $(cat "$root$run/$1.out")"
}
embosser_report() {  # embosser_report NAME: what arrived, once the embosser has ended
  local pid
  pid=$(cat "$root$run/$1.pid")
  while kill -0 "$pid" 2>/dev/null; do sleep 0.1; done
  rm -f "$root$run/$1.pid"
  sed '1,\|^/dev/|d' "$root$run/$1.out"
}
expect_one_job() {  # expect_one_job NAME PROBLEM: the embosser NAME received one whole job
  local report
  report=$(embosser_report "$1")
  sed 's/^/   /' <<<"$report"
  if ! grep -q ": 1 job, 1 copy," <<<"$report" || ! grep -qx "Nothing out of place." <<<"$report"
  then
    fail "$2"
  fi
}
ipp_dir=$run/ipp
mkdir -p "$root$ipp_dir"
ipp_request() {  # ipp_request NAME OPERATION [ATTR lines...]: a test file for ipptool
  local name=$1 operation=$2
  shift 2
  {
    echo "{ NAME \"$operation\" OPERATION $operation"
    echo "GROUP operation-attributes-tag"
    echo "ATTR charset attributes-charset utf-8"
    echo "ATTR naturalLanguage attributes-natural-language en"
    echo "ATTR uri printer-uri \$uri"
    echo "ATTR name requesting-user-name school"
    printf '%s\n' "$@"
    echo "STATUS successful-ok }"
  } >"$root$ipp_dir/$name.test"
}
ipp_request print Print-Job "ATTR mimeMediaType document-format text/plain" "FILE \$filename" \
  "DISPLAY job-id"
ipp_request printer-state Get-Printer-Attributes "ATTR keyword requested-attributes printer-state" \
  "DISPLAY printer-state"
ipp_request job-state Get-Job-Attributes "ATTR integer job-id \$job" \
  "ATTR keyword requested-attributes job-state" "DISPLAY job-state"
ipp_request pause Pause-Printer
ipp_request resume Resume-Printer
printer_uri=ipp://localhost:8000/ipp/print/embosser
ipp() {  # ipp TEST [NAME=VALUE...]: the request's displayed values, one a line
  local test=$1
  shift
  local defines=()
  for d in "$@"; do defines+=(-d "$d"); done
  in_net ipptool -c "${defines[@]}" "$printer_uri" "$ipp_dir/$test.test" | tail -n +2
}
job_state() { ipp job-state "job=$1"; }
wait_job_state() {  # wait_job_state JOB STATE: until the job is in STATE, as ipptool names it
  local tries state
  for ((tries = 0; tries < 1200; tries++)); do
    state=$(job_state "$1") || true
    [[ $state == "$2" ]] && return 0
    [[ $state == canceled || $state == aborted ]] && break
    sleep 0.1
  done
  tail -20 "$server_log"
  fail "job $1 is in state '$state', not $2"
}
print_text() {  # print_text FILE: the job's id
  ipp print "filename=$1" || fail "Print-Job of $1 failed"
}
start_embosser first
add_page=$(in_net curl -sf http://localhost:8000/add) || fail "the page /add did not answer"
session=$(sed -n 's/.*name="session" value="\([^"]*\)".*/\1/p' <<<"$add_page")
[[ -n $session ]] || fail "the page /add has no session field"
answer=$(in_net curl -s -w '%{http_code}' --data-urlencode "session=$session" \
  --data-urlencode name=embosser --data-urlencode "device=$line" http://localhost:8000/add)
[[ $answer == *303 ]] || fail "the form of /add was not taken: $answer"
printf 'A letter for the package test.\nIt has two lines.\n' >"$root$run/letter.txt"
chmod 644 "$root$run/letter.txt"
job=$(print_text "$run/letter.txt")
wait_job_state "$job" completed
expect_one_job first "the embosser did not receive the one job whole"

# ---------------------------------------------------------------------------------------------
step "an upgrade to a rebuilt package keeps a paused printer paused and its job waiting"
ipp pause >/dev/null || fail "Pause-Printer failed"
[[ $(ipp printer-state) == stopped ]] || fail "the paused printer is not stopped"
# An embosser on the line all through the upgrade, to receive whatever would print.
start_embosser second
waiting=$(print_text "$run/letter.txt")
[[ $(job_state "$waiting") == pending ]] || fail "the job on the paused printer is not pending"
sed -i "1s/(\([^)]*\))/(\1+test1)/" "$root/build/tactwrap/debian/changelog"
new_version=$(in_root dpkg-parsechangelog -l /build/tactwrap/debian/changelog -S Version)
# The build tree of the first build, without its tests: only the version differs.
build_packages rebuild.log nocheck -nc
new_debs=("${debs[@]//$version/$new_version}")
in_root sh -c "cd /build && apt-get install -y -q ${new_debs[*]/#/./}" >"$scratch/logs/upgrade.log" 2>&1 ||
  { tail -20 "$scratch/logs/upgrade.log"; fail "the upgrade failed"; }
[[ $(in_root dpkg-query -W -f='${Version}' tactwrap-printer-app) == "$new_version" ]] ||
  fail "tactwrap-printer-app is not at $new_version"
echo "   upgraded to $new_version; the service restarts as its package's scripts restart it"
stop_server
start_server
[[ $(ipp printer-state) == stopped ]] || fail "after the upgrade the printer is no longer paused"
[[ $(job_state "$waiting") == pending ]] || fail "after the upgrade the waiting job is not pending"
# Ended by now when it has been idle for a minute.
kill -TERM "$(cat "$root$run/second.pid")" 2>/dev/null || true
report=$(embosser_report second)
grep -q "^Received 0 bytes:" <<<"$report" || { echo "$report"; fail "the paused printer printed"; }
echo "   nothing arrived on the paused printer's line"
start_embosser third
ipp resume >/dev/null || fail "Resume-Printer failed"
wait_job_state "$waiting" completed
expect_one_job third "the resumed job did not arrive whole, once"
stop_server

# ---------------------------------------------------------------------------------------------
step "apt remove keeps the state, apt purge removes it"
[[ -f $root$state_dir/tactwrap-printer-app.state ]] || fail "no state file in $state_dir"
in_root apt-get remove -y -q tactwrap-printer-app >"$scratch/logs/remove.log" 2>&1 ||
  { tail -20 "$scratch/logs/remove.log"; fail "apt-get remove failed"; }
[[ -f $root$state_dir/tactwrap-printer-app.state && -L $root$state_link ]] ||
  fail "apt remove took the state away"
in_root apt-get purge -y -q tactwrap-printer-app >"$scratch/logs/purge.log" 2>&1 ||
  { tail -20 "$scratch/logs/purge.log"; fail "apt-get purge failed"; }
[[ ! -e $root$state_dir && ! -L $root$state_link ]] || fail "apt purge left $state_dir or $state_link"

step_name=
echo "All steps passed for Debian $suite in $((SECONDS - started)) s"
