#!/usr/bin/env bash
# Sets everything up, builds and runs the program. When no device answers on
# the profile's port, a simulated transmitter stands in for it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
bin=build/bin

args=()
if ! "$bin/orvanto-cli" identify >/dev/null 2>&1; then
  dir=$(mktemp -d)
  "$bin/orvanto-devsim" --type "${ORVANTO_SIM_TYPE:-V}" --link "$dir/port" >/dev/null &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
  for _ in $(seq 50); do [ -e "$dir/port" ] && break; sleep 0.1; done
  args=(--port "$dir/port")
  echo "No device answers on the configured port: a simulated transmitter stands in."
fi

"$bin/ORVANTO"
"$bin/orvanto-cli" "${args[@]}" identify
"$bin/orvanto-cli" "${args[@]}" monitor --count "${ORVANTO_POLLS:-5}"
