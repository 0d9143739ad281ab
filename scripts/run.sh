#!/usr/bin/env bash
# Sets everything up, builds and runs the program. When no device answers on
# the profile's port, a simulated transmitter (type V unless ORVANTO_SIM_TYPE
# names another) stands in for this run on a pseudo-terminal; the profile is
# left as it is. The program connects at start. Without a display it writes
# a picture of its connected main window instead and names the file. Further
# arguments go to the program (for example --lang ja).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target ORVANTO orvanto-cli orvanto-devsim orv_resources
bin=build/bin

args=()
if ! "$bin/orvanto-cli" identify >/dev/null 2>&1; then
  type="${ORVANTO_SIM_TYPE:-V}"
  dir=$(mktemp -d)
  "$bin/orvanto-devsim" --type "$type" --link "$dir/port" >/dev/null &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
  for _ in $(seq 50); do [ -e "$dir/port" ] && break; sleep 0.1; done
  args=(--port "$dir/port")
  echo "No device answers on the configured port: a simulated type $type transmitter stands in."
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/ORVANTO" "${args[@]}" --connect "$@"
else
  shot="$PWD/build/screenshots/orvanto-main-window.png"
  mkdir -p "$(dirname "$shot")"
  echo "No display: the program writes a picture of its connected main window instead."
  status=0
  QT_QPA_PLATFORM=offscreen "$bin/ORVANTO" "${args[@]}" --connect --screenshot "$shot" "$@" >/dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "ORVANTO ended with exit code $status." >&2
    exit "$status"
  fi
  echo "Picture of the main window: $shot"
fi
