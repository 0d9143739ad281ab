#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, in build-fuzz) and runs each for
# SECONDS on its seed corpus (fuzz/corpus/<target>, read only). New inputs go
# to build-fuzz/corpus/<target>, this run's findings to
# build-fuzz/findings/<target>/:
# nothing is written into the source tree. After a finding the target starts
# again for the time that is left (at most five findings per target), so one
# fault does not hide the others. Prints one line per target: executions,
# executions per second and the findings.
#
#   bash scripts/fuzz.sh SECONDS [TARGET...]   (default: every target)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: bash scripts/fuzz.sh SECONDS [TARGET...]" >&2
  exit 2
fi
shift

# libFuzzer and the sanitizer runtimes of clang come from Debian's packages.
bash scripts/bootstrap.sh clang libclang-rt-14-dev ccache || exit 1

dir=build-fuzz
if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DORV_FUZZ=ON -DORV_WERROR=ON \
    -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=OFF >/dev/null ||
  ! cmake --build "$dir" --target orv_fuzz; then
  echo "fuzz: build failed" >&2
  exit 1
fi

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(fuzz_values fuzz_parameter_file fuzz_language_file fuzz_device_answers fuzz_table_file)

# A finding must stop the run: no recovery after undefined behaviour.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

lines=()
status=0
for t in "${targets[@]}"; do
  bin="$root/$dir/bin/$t"
  seeds="$root/fuzz/corpus/$t"
  work="$root/$dir/corpus/$t"
  found="$root/$dir/findings/$t"
  if [ ! -x "$bin" ] || [ ! -d "$seeds" ]; then
    echo "fuzz: no target or seed corpus named $t" >&2
    exit 2
  fi
  mkdir -p "$work" "$found"
  # The findings folder holds this run's findings only.
  rm -f "$found"/crash-* "$found"/leak-* "$found"/timeout-* "$found"/oom-* "$found"/slow-unit-*
  # Room above the largest seed of each kind.
  case "$t" in
    fuzz_values) max_len=256 ;;
    fuzz_device_answers) max_len=16384 ;;
    fuzz_parameter_file) max_len=32768 ;;
    *) max_len=65536 ;;
  esac
  log="$found/run.log"
  : >"$log"
  execs=0
  findings=0
  first=""
  start=$SECONDS
  while :; do
    left=$((seconds - (SECONDS - start)))
    [ "$left" -le 0 ] && break
    before=$(ls "$found" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-')
    # A run of one input over 25 s or 2 GiB is a finding too.
    "$bin" -max_total_time="$left" -max_len="$max_len" -timeout=25 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$found/" "$work" "$seeds" >"$found/last.log" 2>&1
    rc=$?
    cat "$found/last.log" >>"$log"
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$found/last.log" | tail -1)
    execs=$((execs + ${n:-0}))
    after=$(ls "$found" | grep -cE '^(crash|leak|timeout|oom|slow-unit)-')
    if [ "$rc" -eq 0 ] && [ "$after" -eq "$before" ]; then
      break
    fi
    findings=$((findings + 1))
    what=$(grep -m1 -E '^==FINDING==|^SUMMARY: |ERROR: libFuzzer' "$found/last.log" | sed 's/^==FINDING== //')
    [ -z "$first" ] && first="$what"
    echo "fuzz: $t finding: ${what:-exit code $rc} (log: $log)" >&2
    [ "$findings" -ge 5 ] && break
  done
  elapsed=$((SECONDS - start))
  [ "$elapsed" -le 0 ] && elapsed=1
  rate=$((execs / elapsed))
  if [ "$findings" -eq 0 ]; then
    lines+=("fuzz $t: $execs executions in ${elapsed}s, $rate exec/s, no finding")
  else
    status=1
    lines+=("fuzz $t: $execs executions in ${elapsed}s, $rate exec/s, $findings finding(s), first: $first (inputs in $dir/findings/$t)")
  fi
done

for line in "${lines[@]}"; do
  echo "$line"
done
exit $status
