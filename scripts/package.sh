#!/usr/bin/env bash
# Builds the Debian package (build/package/orvanto_<version>_<arch>.deb), puts
# the setup launcher and its manual page beside it, and checks the package
# with lintian: an error or a warning fails. Installs what is missing first:
# the tools that work out the package's dependencies, and lintian.
#
#   bash scripts/package.sh
#   bash scripts/package.sh --check BUILD-FOLDER
#
# --check (the test run's packaging test) makes the package of a built tree
# into BUILD-FOLDER/package-check and checks it, installing and building
# nothing; exit code 77 (skipped) when lintian or dpkg-shlibdeps is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--check" ]; then
  build=$2
  out=$build/package-check
  for tool in lintian dpkg-shlibdeps cpack; do
    if ! command -v "$tool" >/dev/null; then
      echo "package: $tool is not installed (bash scripts/package.sh installs it); skipped" >&2
      exit 77
    fi
  done
else
  # dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs link.
  bash scripts/bootstrap.sh dpkg-dev file lintian
  build=build
  out=build/package
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build
fi

out=$(realpath -m "$out")
rm -rf "$out"
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
cp "$build/bin/setup" packaging/setup.1 "$out/"
deb=$(ls "$out"/*.deb)
echo "$deb"
dpkg-deb -f "$deb" Package Version Architecture Installed-Size Depends Recommends

# Lintian at its default level, with its notes shown. It should not run as
# root: as root it runs as nobody where nobody can read the package.
lint=(lintian --display-info --fail-on error,warning "$deb")
if [ "$(id -u)" -eq 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups test -r "$deb" 2>/dev/null; then
  lint=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/tmp "${lint[@]}")
fi
echo "${lint[*]}"
"${lint[@]}"
echo "lintian: no errors, no warnings"
