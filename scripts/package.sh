#!/usr/bin/env bash
# Builds the Debian package (build/package/orvanto_<version>_<arch>.deb) and
# puts the setup launcher beside it. Installs what is missing first,
# including the tools that work out the package's dependencies.
set -euo pipefail
cd "$(dirname "$0")/.."
# dpkg-shlibdeps (dpkg-dev) and file find the libraries the programs link.
bash scripts/bootstrap.sh dpkg-dev file

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
rm -rf build/package
(cd build && cpack -G DEB -B package)
rm -rf build/package/_CPack_Packages
cp build/bin/setup build/package/
deb=$(ls build/package/*.deb)
echo "$deb"
dpkg-deb -f "$deb" Package Version Architecture Installed-Size Depends Recommends
