#!/usr/bin/env bash
# Builds a PAPPL release into a private prefix, for the printer application's tests against a
# PAPPL other than the system's, and prints the prefix as the last line on standard output
# (progress goes to standard error).
#   build-pappl.sh            the release named by PAPPL_SOURCE, else
#                             ../shared/deps/pappl-1.4.11.tar.gz beside the checkout
#   build-pappl.sh --source   only prints the path of the release it would build
# The release must have its checksum file (<tarball>.sha256, as `sha256sum` writes it) beside
# it. The library is linked with -Bsymbolic-functions, as some distributions link their
# packages. A prefix already built from the same tarball is used again.
set -euo pipefail
umask 022

checkout=$(cd "$(dirname "$0")/.." && pwd)
tarball=${PAPPL_SOURCE:-$(dirname "$checkout")/shared/deps/pappl-1.4.11.tar.gz}
if [[ ${1:-} == --source ]]; then
  echo "$tarball"
  exit 0
fi

fail() {
  echo "build-pappl.sh: $*" >&2
  exit 1
}

[[ -f $tarball ]] || fail "no PAPPL release at $tarball"
folder=$(cd "$(dirname "$tarball")" && pwd)
name=$(basename "$tarball")
[[ -f $folder/$name.sha256 ]] ||
  fail "refusing $tarball: there is no checksum file $name.sha256 beside it to check it against"
# The checksum file must speak of this tarball: sha256sum -c checks whatever files it names.
read -r sum listed rest <"$folder/$name.sha256" || true
[[ $sum =~ ^[0-9a-f]{64}$ && ${listed#\*} == "$name" && -z $rest &&
  $(grep -c '' "$folder/$name.sha256") -eq 1 ]] ||
  fail "refusing $tarball: $name.sha256 is not one line '<sha256>  $name'"
(cd "$folder" && sha256sum --check --quiet --strict "$name.sha256" >&2) ||
  fail "refusing $tarball: its SHA-256 sum is not the one in $name.sha256"

# The release's own folder name (pappl-1.4.11) and its sum name the prefix. It lies outside
# the checkout, which may be in a folder that the application's test user (nobody) cannot
# enter, and outside /tmp, which a reboot may empty.
release=$(tar -tzf "$folder/$name" | awk -F/ 'NR == 1 { print $1 }')
[[ $release =~ ^pappl-[0-9][0-9A-Za-z.+~-]*$ ]] ||
  fail "$tarball does not hold one pappl-<version> folder (its first entry is '$release')"
prefix=/var/tmp/tactwrap-$release-${sum:0:12}
marker=$prefix/.complete

# Only a prefix that root or this user made is used: /var/tmp is open to every user.
trusted() {
  [[ -d $prefix && ! -L $prefix ]] &&
    { owner=$(stat -c %u "$prefix"); [[ $owner == 0 || $owner == "$EUID" ]]; }
}
complete() { trusted && [[ -f $marker && $(<"$marker") == "$sum" ]]; }

# Its headers pull in those of its dependencies; the library needs them to run.
"$checkout/scripts/install-deps.sh" libcups2-dev libgnutls28-dev libjpeg-dev libpng-dev \
  libusb-1.0-0-dev libpam0g-dev libavahi-client-dev zlib1g-dev >&2

if [[ -e $prefix || -L $prefix ]]; then
  trusted || fail "$prefix belongs to another user; remove it to build PAPPL there"
  if complete; then
    echo "PAPPL from $name already built in $prefix" >&2
    echo "$prefix"
    exit 0
  fi
  echo "Removing the incomplete $prefix" >&2
  rm -rf "$prefix"
fi

# Built and installed beside the prefix, then moved into place in one rename: a prefix that
# exists is whole, even when two runs build at once or one is interrupted.
work=$(mktemp -d /var/tmp/tactwrap-pappl-build.XXXXXX)
trap 'rm -rf "$work"' EXIT
log=$work/build.log
echo "Building PAPPL from $name into $prefix" >&2
# One chain: set -e does not reach into a command whose failure is tested.
# libdir is given, or configure picks lib64 on machines that have /usr/lib64. TLS through
# GnuTLS, as the CUPS library it builds on, whatever else the machine has.
if ! {
  tar -xzf "$folder/$name" -C "$work" &&
    cd "$work/$release" &&
    ./configure --prefix="$prefix" --libdir="$prefix/lib" --enable-shared --with-tls=gnutls &&
    make -C pappl -j "$(nproc)" DSOFLAGS="-g -O2 -Wl,-Bsymbolic-functions" &&
    make -C pappl install DESTDIR="$work/root"
} >"$log" 2>&1; then
  tail -n 60 "$log" >&2
  fail "building PAPPL from $tarball failed (the last lines of its log are above)"
fi
# The printer application's tests run it as nobody.
chmod -R a+rX "$work/root$prefix"
echo "$sum" >"$work/root$prefix/.complete"
# When it cannot, another run finished first.
mv -T "$work/root$prefix" "$prefix" 2>/dev/null || complete ||
  fail "cannot move the built PAPPL to $prefix"
echo "PAPPL built in $prefix (${SECONDS}s)" >&2
echo "$prefix"
