#!/usr/bin/env bash
# Runs the program itself, built with ThreadSanitizer (the bridge that tells
# it about Qt's event ordering linked in), in a real window on a virtual
# display against the simulated transmitter, and drives it as a user would:
# connect, an upload cancelled with Escape, upload, compare, download
# (preview, write, read-back), a fine
# adjustment, the loop test, disconnect and connect again, close. One run
# per simulator setting (a healthy device, a noisy line, a port that is
# pulled and comes back). Prints one line per run and the number of reports;
# exits non-zero when anything was reported or the program did not end well.
#
#   bash scripts/tsan-program.sh          build-tsan, built here
#   bash scripts/tsan-program.sh build    the driving alone, on a folder
#                                         built already (no sanitizer)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/bootstrap.sh ccache xdotool x11-apps netpbm python3 || exit 1

dir=${1:-build-tsan}
mkdir -p "$dir"
if [ $# -eq 0 ] && ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
    -DORV_SANITIZE=thread -DORV_WERROR=ON >"$dir/configure.log" 2>&1 ||
  ! cmake --build "$dir" --target ORVANTO orvanto-devsim orv_resources >"$dir/program-build.log" 2>&1; then
  tail -30 "$dir/program-build.log" >&2
  echo "tsan-program: BUILD FAILED (see $dir/program-build.log)"
  exit 1
fi
bin="$root/$dir/bin"
reports="$root/$dir/program-reports"
shots="$root/$dir/program-shots"
rm -rf "$reports" "$shots"
mkdir -p "$reports" "$shots"

work=$(mktemp -d)
display=:$((90 + RANDOM % 9))
Xvfb "$display" -screen 0 1280x800x24 >/dev/null 2>&1 &
xvfb=$!
sim=""
cleanup() {
  [ -n "$sim" ] && kill "$sim" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The program's windows: the main window is the one named after the port.
main_window() { xdotool search --onlyvisible --name "^ORVANTO.* - " 2>/dev/null | head -1; }
# The program's other visible windows with a title (message boxes, results).
other_windows() {
  local w
  for w in $(xdotool search --onlyvisible --pid "$1" --name '.+' 2>/dev/null); do
    [ "$w" != "$2" ] && [ -n "$(xdotool getwindowname "$w" 2>/dev/null)" ] && echo "$w"
  done
}
# A picture of one window (a root picture leaves unmanaged dialogs black).
shot() { xwd -id "$2" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$1.png" 2>/dev/null; }
# Waits up to $3 seconds for a window other than the main one.
wait_other() {
  local i w
  for i in $(seq $(($3 * 10))); do
    w=$(other_windows "$1" "$2" | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# Waits up to $3 seconds for window $2 of program $1 to be gone.
wait_gone() {
  local i
  for i in $(seq $(($3 * 10))); do
    other_windows "$1" "" | grep -qx "$2" || return 0
    sleep 0.1
  done
  return 1
}
# Answers every other window (message boxes, results) with Escape.
dismiss() {
  local w
  for w in $(other_windows "$1" "$2"); do press "$w" Escape 2>/dev/null; done
}
# Keys typed into a window as a user would (it gets the focus first: there is
# no window manager to give it back when a dialog closes).
press() {
  local w=$1
  shift
  xdotool windowfocus --sync "$w" >/dev/null 2>&1
  xdotool key "$@" >/dev/null 2>&1
}
click_at() { # window x y (relative to the window)
  local x y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
}

runs=(
  "healthy|"
  "noisy line|--garbage-every 300"
  "port pulled and back|--hangup-after 3000 --return-after 2000"
)
status=0
total_reports=0
n=0
for run in "${runs[@]}"; do
  n=$((n + 1))
  name=${run%%|*}
  options=${run#*|}
  home="$work/home$n"
  mkdir -p "$home" "$work/sim$n"
  # shellcheck disable=SC2086
  "$bin/orvanto-devsim" --type V --link "$work/sim$n/port" --baud 38400 $options >/dev/null 2>&1 &
  sim=$!
  for _ in $(seq 50); do [ -e "$work/sim$n/port" ] && break; sleep 0.1; done
  before=$(cat "$reports"/* 2>/dev/null | grep -c '^SUMMARY: ')
  HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
    TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp:log_path=$reports/tsan" \
    "$bin/ORVANTO" --port "$work/sim$n/port" --connect >"$work/program$n.log" 2>&1 &
  program=$!
  w=""
  for _ in $(seq 300); do w=$(main_window); [ -n "$w" ] && break; sleep 0.1; done
  if [ -z "$w" ]; then
    echo "tsan-program: run $n ($name): the main window did not appear" >&2
    kill "$program" 2>/dev/null
    status=1
    continue
  fi
  sleep 6
  shot "run$n-1-connected" "$w"
  # An upload cancelled with Escape while it runs; then the upload, and the
  # compare (its results window closed with Escape).
  press "$w" alt+u; sleep 1; press "$w" Escape; sleep 3; dismiss "$program" "$w"
  shot "run$n-2-upload-cancelled" "$w"
  press "$w" alt+u; sleep 12; dismiss "$program" "$w"
  shot "run$n-2-uploaded" "$w"
  press "$w" alt+m
  if r=$(wait_other "$program" "$w" 30); then sleep 1; shot "run$n-3-compare" "$r"; press "$r" Escape; wait_gone "$program" "$r" 10; fi
  sleep 2; dismiss "$program" "$w"
  # The file pane's filter time changed (its editor opened by a double
  # click), then downloaded with its preview (Write) and read-back.
  eval "$(xdotool getwindowgeometry --shell "$w")"
  xdotool mousemove $((X + 922)) $((Y + 303)) click --repeat 2 --delay 100 1; sleep 1
  xdotool key ctrl+a; xdotool type "$n"; xdotool key Return; sleep 1
  press "$w" alt+i; sleep 2
  press "$w" alt+d
  if r=$(wait_other "$program" "$w" 40); then sleep 1; shot "run$n-4-preview" "$r"; press "$r" alt+w; wait_gone "$program" "$r" 10; fi
  if r=$(wait_other "$program" "$w" 120); then sleep 1; shot "run$n-5-verified" "$r"; press "$r" Escape; wait_gone "$program" "$r" 10; fi
  sleep 2; dismiss "$program" "$w"
  # Fine adjustment (editing still on): move the input zero two steps (each
  # sent through the status thread), then restore it.
  click_at "$w" 307 267; sleep 3
  click_at "$w" 217 315; sleep 1; press "$w" Right Right; sleep 3
  shot "run$n-6-adjustment" "$w"; press "$w" alt+t; sleep 3; dismiss "$program" "$w"
  press "$w" alt+i; sleep 2
  # Loop test: fix the outputs, 50 %, set, back to normal.
  click_at "$w" 383 267; sleep 3
  press "$w" alt+x; sleep 3
  press "$w" alt+5; sleep 2; press "$w" alt+t; sleep 3
  shot "run$n-7-loop-test" "$w"
  press "$w" alt+n; sleep 3; dismiss "$program" "$w"
  # Disconnect and connect again, then close as a window manager would.
  click_at "$w" 50 267; sleep 1
  press "$w" alt+c; sleep 3; press "$w" alt+c; sleep 6
  dismiss "$program" "$w"
  shot "run$n-8-reconnected" "$w"
  python3 scripts/wm-close.py "$w" 2>/dev/null
  ended=0
  # The file pane's change is not saved: No to the question about it.
  for _ in $(seq 600); do
    kill -0 "$program" 2>/dev/null || { ended=1; break; }
    sleep 0.1
    for r in $(other_windows "$program" "$w"); do press "$r" alt+n 2>/dev/null; done
  done
  if [ "$ended" -eq 0 ]; then
    echo "tsan-program: run $n ($name): the program did not end after the close" >&2
    kill "$program" 2>/dev/null
    status=1
  fi
  wait "$program"
  code=$?
  kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; sim=""
  after=$(cat "$reports"/* 2>/dev/null | grep -c '^SUMMARY: ')
  found=$((after - before))
  total_reports=$after
  echo "tsan-program: run $n ($name): exit code $code, $found reports"
  if [ "$code" -ne 0 ] || [ "$found" -ne 0 ]; then status=1; fi
done
echo "tsan-program: ${#runs[@]} runs, $total_reports reports (reports in $dir/program-reports, pictures in $dir/program-shots)"
exit $status
