#!/usr/bin/env bash
# Sets everything up, builds and runs the program. When no device answers on
# the profile's port, a simulated transmitter (type V unless ORVANTO_SIM_TYPE
# names another) stands in for this run on a pseudo-terminal; the profile is
# left as it is. The program connects at start. Without a display it writes
# a picture of its connected main window instead and names the file. Further
# arguments go to the program (for example --lang ja); an argument that only
# asks the program something (--help, --help-all, --version) is passed as it
# is, with the program's own output and exit code. ORVANTO_BUILD_DIR names a
# build folder to run as it is (no setup, no build; the test run uses it).
set -euo pipefail
cd "$(dirname "$0")/.."

type="${ORVANTO_SIM_TYPE:-V}"
case "$type" in
  V|T|R|M|S|v|t|r|m|s) ;;
  *)
    echo "ORVANTO_SIM_TYPE must name one of the five device types V, T, R, M or S, not \"$type\"." >&2
    exit 2
    ;;
esac

if [ -n "${ORVANTO_BUILD_DIR:-}" ]; then
  build="$ORVANTO_BUILD_DIR"
else
  build=build
  bash scripts/bootstrap.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build --target ORVANTO orvanto-cli orvanto-devsim orv_resources
fi
bin="$build/bin"

# A question to the program needs neither a device nor a picture.
for arg in "$@"; do
  case "$arg" in
    -h|--help|--help-all|-v|--version)
      if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        export QT_QPA_PLATFORM=offscreen
      fi
      exec "$bin/ORVANTO" "$@"
      ;;
  esac
done

args=()
if ! "$bin/orvanto-cli" identify >/dev/null 2>&1; then
  dir=$(mktemp -d)
  "$bin/orvanto-devsim" --type "$type" --link "$dir/port" >/dev/null &
  sim_pid=$!
  trap 'kill $sim_pid 2>/dev/null || true; wait $sim_pid 2>/dev/null || true; rm -rf "$dir"' EXIT
  for _ in $(seq 50); do
    [ -e "$dir/port" ] && break
    if ! kill -0 "$sim_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -e "$dir/port" ]; then
    echo "The simulated transmitter could not be started." >&2
    exit 1
  fi
  args=(--port "$dir/port")
  echo "No device answers on the configured port: a simulated type ${type^^} transmitter stands in."
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  "$bin/ORVANTO" "${args[@]}" --connect "$@"
else
  shot="$(cd "$build" && pwd)/screenshots/orvanto-main-window.png"
  mkdir -p "$(dirname "$shot")"
  rm -f "$shot"
  echo "No display: the program writes a picture of its connected main window instead."
  status=0
  QT_QPA_PLATFORM=offscreen "$bin/ORVANTO" "${args[@]}" --connect --screenshot "$shot" "$@" >/dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    echo "ORVANTO ended with exit code $status." >&2
    exit "$status"
  fi
  if [ ! -s "$shot" ]; then
    echo "ORVANTO ended without writing the picture $shot." >&2
    exit 1
  fi
  echo "Picture of the main window: $shot"
fi
