#!/usr/bin/env bash
# System calls of the tool's link per command: an upload of a simulated type V
# device under strace -c (the simulator runs in a process of its own). Counts
# the calls a command's exchange makes (poll, read, write, ioctl) and divides
# them by the simulator's command count. Needs strace; run after bench/run.sh
# has built the programs.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
work=$(mktemp -d)
trap 'kill "$sim" 2>/dev/null || true; rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
"$bin/orvanto-devsim" --link "$work/port" >"$work/sim.out" 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
strace -f -c -o "$work/strace.txt" "$bin/orvanto-cli" upload --port "$work/port" "$work/up.cfg" "$@" >/dev/null
kill -INT "$sim"
wait "$sim" || true
commands=$(sed -n 's/.*: \([0-9]*\) commands.*/\1/p' "$work/sim.out")
calls=$(awk '$NF ~ /^(poll|read|write|ioctl)$/ { n += $4 } END { print n }' "$work/strace.txt")
echo "upload $*: $commands commands, $calls poll/read/write/ioctl calls, $(awk -v c="$calls" -v n="$commands" 'BEGIN { printf "%.1f", c / n }') a command (no fixed goal; 10.9 before the link read whole answers and set its time-out once)"
