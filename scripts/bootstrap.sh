#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the run command need,
# and the further packages named as arguments (the tools of the sanitizer,
# fuzzing, packaging and program-run scripts).
# Idempotent: a package is installed only when it is missing.
#
#   bash scripts/bootstrap.sh [package]...
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev
  qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-translations-l10n
  libpugixml-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libgl-dev
  fonts-ipafont-gothic
  poppler-utils
  xvfb xauth
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "bootstrap: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
