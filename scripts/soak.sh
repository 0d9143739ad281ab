#!/usr/bin/env bash
# Fault soak: orvanto-cli upload, download --verify and monitor against the
# simulated transmitter with each fault and each device type, SECONDS per
# case (default 120; ten faults and five types make 100 minutes). A second
# argument limits the run to one fault (see the list the soak prints).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target soak_faults
cd build/bin
exec ./soak_faults "${1:-120}" "${2:-}"
