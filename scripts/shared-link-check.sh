#!/usr/bin/env bash
# Every writer of the program in a shared sticky folder (like /tmp) with two
# unprivileged users, as it happens on a real machine. User A plants links
# (and a file) in the shared folder; user B, the victim, then writes there:
#
#   - each writer through A's link as the last name (shared/NAME -> B's
#     notes.txt): table export, upload, report, the trend recording, the
#     window's --screenshot, a batch's summary.csv; each must be refused and
#     leave B's files as they were;
#   - through A's link as a folder on the way (shared/dir -> B's docs):
#     upload shared/dir/set.cfg, the as-found backup of a download whose
#     data folder leads through it, and a batch's report folder;
#   - the recording into a file A planted there (A could read it);
#   - B's own links, as a file and as a folder, are followed;
#   - the tests a privileged user skips (the file writer, the profile, a
#     port refused, a read-only folder) run as B, an ordinary user.
#
# Needs root only to act as the two users (setpriv; the user ids need no
# account). Uses the programs of a built tree (default: build). CTest runs
# it too; exit code 77 means skipped (not root, or no way to switch users).
#
#   sudo bash scripts/shared-link-check.sh [BUILD-FOLDER]
set -uo pipefail
cd "$(dirname "$0")/.."
folder=${1:-build}
case "$folder" in
  /*) ;;
  *) folder="$(pwd)/$folder" ;;
esac
bin="$folder/bin"
planter=4301
victim=4302
if [ "$(id -u)" -ne 0 ]; then
  echo "shared-link-check: needs root to run commands as two other users (setpriv); skipped" >&2
  exit 77
fi
if ! setpriv --reuid="$planter" --regid="$planter" --clear-groups true 2>/dev/null; then
  echo "shared-link-check: this machine does not let root act as another user (setpriv); skipped" >&2
  exit 77
fi
for p in ORVANTO orvanto-cli orvanto-devsim record_probe test_platform test_link test_parameters; do
  [ -x "$bin/$p" ] || { echo "shared-link-check: $bin/$p is missing; build it first" >&2; exit 1; }
done
if ! setpriv --reuid="$victim" --regid="$victim" --clear-groups test -x "$bin/orvanto-cli"; then
  echo "shared-link-check: an ordinary user cannot reach the programs in $bin; skipped" >&2
  exit 77
fi

work=$(mktemp -d)
sim=""
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null; wait "$sim" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"
as() { local uid=$1; shift; setpriv --reuid="$uid" --regid="$uid" --clear-groups env HOME="$work/home-$uid" XDG_CONFIG_HOME="$work/home-$uid/.config" "$@"; }
mkdir -p "$work/home-$planter" "$work/home-$victim"
chown "$planter:$planter" "$work/home-$planter"
chown "$victim:$victim" "$work/home-$victim"
home="$work/home-$victim"
shared="$work/shared"
mkdir -m 1777 "$shared"

# B's simulated device (B's own, so B can open its port) and parameter file.
# The subshell becomes the simulator (exec), so $! is the simulator itself
# and the cleanup's kill reaches it.
(exec setpriv --reuid="$victim" --regid="$victim" --clear-groups env HOME="$home" XDG_CONFIG_HOME="$home/.config" \
  "$bin/orvanto-devsim" --type V --link "$home/port") >/dev/null 2>&1 &
sim=$!
for _ in $(seq 100); do [ -e "$home/port" ] && break; sleep 0.1; done
as "$victim" "$bin/orvanto-cli" --port "$home/port" upload "$home/set.cfg" >/dev/null || {
  echo "shared-link-check: could not read a parameter file from the simulator" >&2; exit 1; }
notes="$home/notes.txt"
docs="$home/docs"
as "$victim" sh -c "echo 'my notes' > '$notes'; mkdir '$docs'; echo 'my settings' > '$docs/set.cfg'"
# What B's files hold, to tell that a refused write changed nothing.
snapshot() { (cd "$home" && find notes.txt docs -print0 | sort -z | xargs -0 -I{} sh -c 'echo "{}"; [ -f "{}" ] && cat "{}"'); }
before=$(snapshot)

failed=0
plant() { # plant NAME TARGET: A's link in the shared folder, replacing one there
  rm -f "$shared/$1"
  as "$planter" ln -s "$2" "$shared/$1"
}
# refused WHAT NAME COMMAND...: B's command through A's link must fail,
# name the shared folder's entry, and leave B's files as they were.
refused() {
  local what=$1 name=$2
  shift 2
  as "$victim" "$@" >"$work/out" 2>"$work/err"
  local code=$?
  if [ "$code" -ne 0 ] && [ "$(snapshot)" = "$before" ] && grep -q "$shared/$name" "$work/err"; then
    echo "ok: $what is refused (exit $code): $(grep -m1 "$shared/$name" "$work/err")"
  else
    echo "FAILED: $what: exit $code, B's files now:" >&2
    snapshot | head -20 >&2
    head -5 "$work/err" >&2
    failed=1
  fi
}

# A's link as the last name of the path, for each writer.
plant table.txt "$notes"
refused "table export through another user's link" table.txt \
  "$bin/orvanto-cli" table export "$home/set.cfg" 0 "$shared/table.txt"
plant set.cfg "$notes"
refused "upload through another user's link" set.cfg \
  "$bin/orvanto-cli" --port "$home/port" upload "$shared/set.cfg"
plant report.csv "$notes"
refused "report through another user's link" report.csv \
  "$bin/orvanto-cli" report --file "$home/set.cfg" "$shared/report.csv"
plant trend.csv "$notes"
refused "the trend recording through another user's link" trend.csv \
  "$bin/record_probe" "$shared/trend.csv"
plant window.png "$notes"
refused "--screenshot through another user's link" window.png \
  env QT_QPA_PLATFORM=offscreen "$bin/ORVANTO" --port "$work/no-port" --connect --screenshot "$shared/window.png"
printf 'tag,port,file\nTT-1,%s,%s\n' "$home/port" "$home/set.cfg" >"$work/plan.csv"
chmod 644 "$work/plan.csv"
plant summary.csv "$notes"
refused "a batch's summary.csv through another user's link" summary.csv \
  "$bin/orvanto-cli" batch --no-backup --report-dir "$shared" "$work/plan.csv"
rm -f "$shared/TT-1.pdf"

# A's link as a folder on the way.
plant dir "$docs"
refused "upload through another user's folder link" dir \
  "$bin/orvanto-cli" --port "$home/port" upload "$shared/dir/set.cfg"
plant data "$docs"
refused "the as-found backup through another user's folder link" data \
  env XDG_DATA_HOME="$shared/data" "$bin/orvanto-cli" --port "$home/port" download "$home/set.cfg"
plant reports "$docs"
refused "a batch's report folder through another user's folder link" reports \
  "$bin/orvanto-cli" batch --no-backup --report-dir "$shared/reports/line4" "$work/plan.csv"

# A file A planted (and can read): B's recording does not go into it.
rm -f "$shared/trend.csv"
as "$planter" sh -c "echo 'theirs' > '$shared/trend.csv'; chmod 666 '$shared/trend.csv'"
refused "the trend recording into another user's file" trend.csv \
  "$bin/record_probe" "$shared/trend.csv"
if [ "$(cat "$shared/trend.csv")" != "theirs" ]; then
  echo "FAILED: the planted file was written: $(head -c 80 "$shared/trend.csv")" >&2
  failed=1
fi

# B's own links are followed, as a last name and as a folder.
rm -f "$shared/table.txt" "$shared/mine"
as "$victim" ln -s "$home/table.txt" "$shared/table.txt"
as "$victim" ln -s "$docs" "$shared/mine"
if as "$victim" "$bin/orvanto-cli" table export "$home/set.cfg" 0 "$shared/table.txt" >/dev/null &&
  [ -L "$shared/table.txt" ] && [ -s "$home/table.txt" ] &&
  as "$victim" "$bin/record_probe" "$shared/mine/trend.csv" && [ -s "$docs/trend.csv" ] &&
  as "$victim" "$bin/orvanto-cli" --port "$home/port" upload "$shared/mine/set.cfg" >/dev/null &&
  grep -q '^\[' "$docs/set.cfg"; then
  echo "ok: the user's own links are followed (a file, and a folder on the way)"
else
  echo "FAILED: the user's own link was not followed" >&2
  failed=1
fi

# The tests that a privileged user must skip, as an ordinary user: the file
# writer, the profile, the port refused, the read-only folder, a file that
# cannot be read.
for run in "test_platform|AtomicFile.*:AppProfile.*:PathKind.*" "test_link|SerialIO.*" "test_parameters|ParameterFile.*"; do
  binary=${run%%|*}
  filter=${run#*|}
  if (cd "$work" && as "$victim" "$bin/$binary" --gtest_filter="$filter" >"$work/gtest" 2>&1); then
    echo "ok: $filter tests as user $victim ($(grep -c '^\[       OK \]' "$work/gtest") passed, $(grep -c '^\[  SKIPPED \].*ms)$' "$work/gtest") skipped)"
  else
    cat "$work/gtest" >&2
    failed=1
  fi
done
exit "$failed"
