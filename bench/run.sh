#!/usr/bin/env bash
# Builds and runs the benchmarks; prints their figures.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/bootstrap.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build
for b in build/bin/bench_*; do
  echo "== $(basename "$b")"
  "$b"
done
if command -v strace >/dev/null; then
  echo "== syscalls"
  bash bench/syscalls.sh
fi
