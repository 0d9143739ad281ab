#!/usr/bin/env bash
# Saves through links in a shared sticky folder (like /tmp) with two
# unprivileged users, as it happens on a real machine:
#
#   1. user A plants  shared/table.txt -> B's notes.txt;  B's
#      "orvanto-cli table export ... shared/table.txt" must be refused and
#      leave notes.txt as it was;
#   2. B's own link in the same folder is followed (the file it points to
#      gets the table, the link stays);
#   3. the tests a privileged user skips (the file writer, the profile,
#      a port refused, a read-only folder) run as B, an ordinary user.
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
for p in orvanto-cli orvanto-devsim test_platform test_link test_parameters; do
  [ -x "$bin/$p" ] || { echo "shared-link-check: $bin/$p is missing; build it first" >&2; exit 1; }
done
if ! setpriv --reuid="$victim" --regid="$victim" --clear-groups test -x "$bin/orvanto-cli"; then
  echo "shared-link-check: an ordinary user cannot reach the programs in $bin; skipped" >&2
  exit 77
fi

work=$(mktemp -d)
sim=""
cleanup() { [ -n "$sim" ] && kill "$sim" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
chmod 755 "$work"
as() { local uid=$1; shift; setpriv --reuid="$uid" --regid="$uid" --clear-groups env HOME="$work/home-$uid" XDG_CONFIG_HOME="$work/home-$uid/.config" "$@"; }
mkdir -p "$work/home-$planter" "$work/home-$victim"
chown "$planter:$planter" "$work/home-$planter"
chown "$victim:$victim" "$work/home-$victim"
shared="$work/shared"
mkdir -m 1777 "$shared"

# B's parameter file, read from a simulated device.
"$bin/orvanto-devsim" --type V --link "$work/port" >/dev/null 2>&1 &
sim=$!
for _ in $(seq 50); do [ -e "$work/port" ] && break; sleep 0.1; done
XDG_CONFIG_HOME="$work/root-profile" "$bin/orvanto-cli" --port "$work/port" upload "$work/home-$victim/set.cfg" >/dev/null || {
  echo "shared-link-check: could not read a parameter file from the simulator" >&2; exit 1; }
chown "$victim:$victim" "$work/home-$victim/set.cfg"
notes="$work/home-$victim/notes.txt"
as "$victim" sh -c "echo 'my notes' > '$notes'"

failed=0
# 1. A's link is refused.
as "$planter" ln -s "$notes" "$shared/table.txt"
as "$victim" "$bin/orvanto-cli" table export "$work/home-$victim/set.cfg" 0 "$shared/table.txt" 2>"$work/err"
code=$?
if [ "$code" -eq 4 ] && [ "$(cat "$notes")" = "my notes" ] && grep -q "table.txt" "$work/err"; then
  echo "ok: another user's link is refused: $(head -1 "$work/err")"
else
  echo "FAILED: another user's link: exit $code, notes now: $(head -c 80 "$notes")" >&2
  failed=1
fi
# 2. B's own link is followed.
rm -f "$shared/table.txt"
as "$victim" ln -s "$work/home-$victim/table.txt" "$shared/table.txt"
if as "$victim" "$bin/orvanto-cli" table export "$work/home-$victim/set.cfg" 0 "$shared/table.txt" >/dev/null &&
  [ -L "$shared/table.txt" ] && [ -s "$work/home-$victim/table.txt" ]; then
  echo "ok: the user's own link is followed"
else
  echo "FAILED: the user's own link was not followed" >&2
  failed=1
fi
# 3. The tests that a privileged user must skip, as an ordinary user: the
#    file writer, the profile, the port refused, the read-only folder.
for run in "test_platform|AtomicFile.*:AppProfile.*" "test_link|SerialIO.*" "test_parameters|ParameterFile.*"; do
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
