#!/usr/bin/env bash
# Builds the whole project and runs the whole test suite (CTest) under each
# sanitizer, each in a build folder of its own, with warnings as errors:
#
#   address  build-asan  AddressSanitizer + UndefinedBehaviorSanitizer
#                        (with LeakSanitizer)
#   thread   build-tsan  ThreadSanitizer
#
# Every finding fails the process that met it (and so its test): address
# errors and undefined behaviour end the process at once, leaks and races at
# its exit, with a non-zero code. Each report is also written to
# build-*/sanitizer-reports/, for the processes the tests start as well.
# Prints exactly one summary line per sanitizer; exits non-zero when any test
# failed or anything was reported.
#
#   bash scripts/sanitize.sh [address|thread]...   (default: both)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

# The compiler cache keeps the repeated full builds short; the sanitizer
# runtimes come with the compiler (gcc's libasan, libubsan, libtsan).
bash scripts/bootstrap.sh ccache || exit 1

kinds=("$@")
[ ${#kinds[@]} -eq 0 ] && kinds=(address thread)

summaries=()
status=0
for kind in "${kinds[@]}"; do
  case "$kind" in
    address) dir=build-asan; label="address+undefined" ;;
    thread) dir=build-tsan; label="thread" ;;
    *) echo "sanitize: unknown sanitizer '$kind' (address or thread)" >&2; exit 2 ;;
  esac
  reports="$root/$dir/sanitizer-reports"
  echo "== $label: building in $dir" >&2
  # Qt's code generator is asked again for every target: in a folder built
  # before files were added, it would otherwise miss their new classes.
  [ -d "$dir" ] && find "$dir" -path '*_autogen/timestamp' -delete
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DORV_SANITIZE="$kind" -DORV_WERROR=ON >"$dir/configure.log" 2>&1 ||
    ! cmake --build "$dir" >"$dir/build.log" 2>&1; then
    tail -30 "$dir/configure.log" "$dir/build.log" 2>/dev/null >&2
    summaries+=("sanitize $label: BUILD FAILED (see $dir/build.log)")
    status=1
    continue
  fi

  rm -rf "$reports"
  mkdir -p "$reports"
  # Findings must not pass silently: no recovery, a failing exit code, and
  # every report kept in a file of its own per process.
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:log_path=$reports/asan"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan"
  export LSAN_OPTIONS="log_path=$reports/lsan"
  export TSAN_OPTIONS="halt_on_error=0:exitcode=66:second_deadlock_stack=1:ignore_noninstrumented_modules=1:die_after_fork=0:suppressions=$root/scripts/tsan.supp:log_path=$reports/tsan"

  # The program's own waits: the instrumented code runs several times slower,
  # and the tests' shortened time-outs leave too little room for that.
  export ORVANTO_TEST_TIME_SCALE=1
  echo "== $label: running the tests" >&2
  ctest --test-dir "$dir" --output-on-failure -j "$(nproc)" --timeout 900 >"$dir/ctest.log" 2>&1
  ctest_status=$?
  unset ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS ORVANTO_TEST_TIME_SCALE

  total=$(sed -n 's/.*tests passed, [0-9]* tests\{0,1\} failed out of \([0-9]*\).*/\1/p' "$dir/ctest.log" | tail -1)
  failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests\{0,1\} failed out of.*/\1/p' "$dir/ctest.log" | tail -1)
  skipped=$(grep -c '(Skipped)' "$dir/ctest.log")
  total=${total:-0}
  failed=${failed:-0}
  passed=$((total - failed - skipped))
  findings=$(cat "$reports"/* 2>/dev/null | grep -c '^SUMMARY: ')
  if [ "$ctest_status" -ne 0 ] || [ "$failed" -ne 0 ] || [ "$findings" -ne 0 ] || [ "$total" -eq 0 ]; then
    status=1
    grep -h '^SUMMARY: ' "$reports"/* 2>/dev/null | sort | uniq -c | sed 's/^/  /' >&2
    grep -E '^\s*[0-9]+ - .*\((Failed|Timeout|SEGFAULT|Subprocess aborted|Exception|Child aborted)' "$dir/ctest.log" >&2
  fi
  summaries+=("sanitize $label: $passed passed, $failed failed, $skipped skipped of $total tests; $findings findings (reports in $dir/sanitizer-reports)")
done

for line in "${summaries[@]}"; do
  echo "$line"
done
exit $status
