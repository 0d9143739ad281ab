#!/usr/bin/env bash
# Sets everything up, builds and runs the program. Without a device on the
# configured port, a simulated transmitter stands in for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
exec ./build/bin/ORVANTO "$@"
