#!/usr/bin/env bash
# Installs the build into a scratch root (DESTDIR) at its own prefix, checks the layout and
# that the install lists every file it made, and prints a letter through the installed
# bin/tactwrap link onto the installed virtual embosser: the link must lead tactwrap to its
# siblings in lib/tactwrap/.
#   installed_print.sh BUILD-DIR SOURCE-DIR
set -euo pipefail
build=$1
source=$2
scratch=$(mktemp -d)
embosser_pid=
cleanup() {
  [[ -n $embosser_pid ]] && kill "$embosser_pid" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT
# The folder the build installs to, and the same folder inside the scratch root.
installed_prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
prefix=$scratch/root$installed_prefix

DESTDIR=$scratch/root cmake --install "$build" >"$scratch/install.out" ||
  { cat "$scratch/install.out"; echo "the install failed"; exit 1; }

failed=0
# Every file in the scratch root, links too, is shown as installed and kept in the manifest
# that packagers and uninstalls read.
manifest=$build/install_manifest.txt
while IFS= read -r -d '' file; do
  path=${file#"$scratch/root"}
  grep -qxF -- "-- Installing: $file" "$scratch/install.out" ||
    grep -qxF -- "-- Up-to-date: $file" "$scratch/install.out" ||
    { echo "the install did not show $path"; failed=1; }
  grep -qxF -- "$path" "$manifest" || { echo "install_manifest.txt lacks $path"; failed=1; }
done < <(find "$scratch/root" ! -type d -print0)
for program in tactwrap tactform.exe RAREDE.EXE virtual-embosser; do
  [[ -f $prefix/lib/tactwrap/$program && -x $prefix/lib/tactwrap/$program ]] ||
    { echo "missing program lib/tactwrap/$program"; failed=1; }
done
for doc in doc/tactwrap/README.md doc/tactwrap/ARCHITECTURE.md doc/tactwrap/embosser-file.md \
  man/man1/tactwrap.1; do
  [[ -f $prefix/share/$doc ]] || { echo "missing share/$doc"; failed=1; }
done
link=$(readlink "$prefix/bin/tactwrap" || true)
[[ $link == ../lib/tactwrap/tactwrap ]] || { echo "bin/tactwrap links to '$link'"; failed=1; }
# The printer application, when it was built: beside tactwrap with its PDF text and recognition
# programs, linked from bin/, with a unit that starts the installed program, and it knows its
# driver.
if [[ -x $build/tactwrap-printer-app ]]; then
  app=$prefix/lib/tactwrap/tactwrap-printer-app
  [[ -x $app ]] || { echo "missing program lib/tactwrap/tactwrap-printer-app"; failed=1; }
  # It takes a PDF's text out, and reads pictures as text, with the programs beside it.
  for program in tactwrap-pdf-text tactwrap-recognize; do
    [[ -x $prefix/lib/tactwrap/$program ]] || { echo "missing program lib/tactwrap/$program"; failed=1; }
  done
  for doc in man/man1/tactwrap-printer-app.1 doc/tactwrap-printer-app/printer-app.md; do
    [[ -f $prefix/share/$doc ]] || { echo "missing share/$doc"; failed=1; }
  done
  app_link=$(readlink "$prefix/bin/tactwrap-printer-app" || true)
  [[ $app_link == ../lib/tactwrap/tactwrap-printer-app ]] ||
    { echo "bin/tactwrap-printer-app links to '$app_link'"; failed=1; }
  unit_dir=$(sed -n 's/^TACTWRAP_SYSTEMD_UNIT_DIR:STRING=//p' "$build/CMakeCache.txt")
  [[ $unit_dir == /* ]] || unit_dir=$installed_prefix/$unit_dir
  unit=$scratch/root$unit_dir/tactwrap-printer-app.service
  installed_app=$installed_prefix/lib/tactwrap/tactwrap-printer-app
  grep -q "^ExecStart=$installed_app server" "$unit" ||
    { echo "$unit does not start $installed_app"; failed=1; }
  # It refuses root, so as root it runs as nobody, who must reach the scratch prefix.
  as_user=()
  mkdir "$scratch/home"
  if ((EUID == 0)); then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
    chmod 755 "$scratch"
    chown nobody "$scratch/home"
  fi
  drivers=$("${as_user[@]}" env HOME="$scratch/home" TMPDIR="$scratch/home" \
    "$prefix/bin/tactwrap-printer-app" drivers 2>&1 || true)
  grep -q "^varnok_d2 " <<<"$drivers" || { echo "the installed application lists: $drivers"; failed=1; }
fi
((failed == 0)) || exit 1

work=$scratch/work
mkdir -p "$work"
cp "$source/examples/tactform.ini" "$source/examples/letter.txt" "$work/"
cd "$work"
coproc embosser { exec "$prefix/lib/tactwrap/virtual-embosser"; }
embosser_pid=$embosser_PID
exec {embosser_out}<&"${embosser[0]}"
read -r -t 10 device <&"$embosser_out" || { echo "the virtual embosser did not start"; exit 1; }

RAREDE_COM1=$device "$prefix/bin/tactwrap" letter.txt /X:2 >tactwrap.out 2>&1 ||
  { cat tactwrap.out; echo "the installed tactwrap failed"; exit 1; }
kill -TERM "$embosser_pid"
report=$(cat <&"$embosser_out")
wait "$embosser_pid" || true
embosser_pid=
if ! grep -q ": 1 job, 2 copies, 1 pause command, 1 trailer\.$" <<<"$report" ||
   ! grep -qx "Nothing out of place." <<<"$report"; then
  cat tactwrap.out
  echo "$report"
  echo "the embosser did not receive one whole two-copy job"
  exit 1
fi
[[ ! -e TFMTMP01.TFM ]] || { echo "the temporary file was left behind"; exit 1; }
echo "installed layout prints: $prefix/bin/tactwrap -> $link"
