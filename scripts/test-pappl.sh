#!/usr/bin/env bash
# Builds everything once more against a PAPPL built from source (scripts/build-pappl.sh:
# PAPPL_SOURCE, else 1.4.11 from ../shared/deps beside the checkout) and runs the printer
# application's whole test suite on it. A clone with neither says so in one line and skips it.
set -euo pipefail
cd "$(dirname "$0")/.."

tarball=$(scripts/build-pappl.sh --source)
if [[ -z ${PAPPL_SOURCE:-} && ! -e $tarball ]]; then
  echo "Skipped the run against PAPPL 1.4: no PAPPL_SOURCE, and no $tarball"
  exit 0
fi
prefix=$(scripts/build-pappl.sh | tail -n 1)

# Set for the configure and for any configure a build starts again, so that both find this
# PAPPL before the system's.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig${PKG_CONFIG_PATH:+:$PKG_CONFIG_PATH}
version=$(pkg-config --modversion pappl)
build=build/pappl-$version
echo "PAPPL $version from $prefix for the printer application's tests in $build"
# pkg-config's answers and the libraries found through them stay in the cache: asked afresh,
# as a prefix built from another tarball of the same version lies elsewhere.
cmake -S . -B "$build" -DTACTWRAP_WERROR=ON -U '__pkg_config_checked_*' -U 'pkgcfg_lib_*' \
  >/dev/null
cmake --build "$build" -j "$(nproc)"

# Debian's libpappl has the same soname: the application, and every other program that loads a
# libpappl, must load this one, through the run path CMake gives a program linked with a
# library by its full path.
loaded_pappl() { ldd "$1" 2>/dev/null | awk '$1 ~ /^libpappl\./ { print $3 }' || true; }
app=$build/tactwrap-printer-app
wrong=()
[[ $(loaded_pappl "$app") == "$prefix/lib/"* ]] || wrong+=("$app loads '$(loaded_pappl "$app")'")
while IFS= read -r -d '' program; do
  [[ $program != "$app" ]] || continue
  loaded=$(loaded_pappl "$program")
  [[ -z $loaded || $loaded == "$prefix/lib/"* ]] || wrong+=("$program loads $loaded")
done < <(find "$build" -name CMakeFiles -prune -o -type f -perm -u+x -print0)
if ((${#wrong[@]})); then
  { echo "Not the PAPPL in $prefix:"; printf '  %s\n' "${wrong[@]}"; } >&2
  exit 1
fi

# The tests CMake defines under printer_app/, whatever their names.
(cd "$build/printer_app" && ctest --output-on-failure -j "$(nproc)")
