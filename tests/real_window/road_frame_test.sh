#!/usr/bin/env bash
# The end of a road (road_frame.sh's stop_all) ends what the road started and nothing else: a
# daemon started for the road's runtime folder that has left its parent and ignores SIGTERM (as
# speech-dispatcher and its modules do) is ended, and the road still ends with success; a process
# of the same name started outside the road keeps running.
#
#   tests/real_window/road_frame_test.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
outside=$(mktemp -d)
users_own=
cleanup() {
  [ -z "$users_own" ] || kill "$users_own" 2>/dev/null || true
  # The daemon, when the road failed to end it (and its pid is still the daemon's).
  local daemon
  daemon=$(cat "$outside/daemon" 2>/dev/null || true)
  if [ -n "$daemon" ] && tr '\0' ' ' 2>/dev/null <"/proc/$daemon/cmdline" | grep -q "speech-dispatcher 100000"; then
    kill -KILL "$daemon" 2>/dev/null || true
  fi
  rm -rf "$outside"
}
trap cleanup EXIT

fail() {
  echo "$*" >&2
  exit 1
}

# A process named as the daemon, started outside the road: the user's own.
cp "$(command -v sleep)" "$outside/speech-dispatcher"
"$outside/speech-dispatcher" 100000 &
users_own=$!

# A road whose program leaves a daemon behind: the daemon starts in a session of its own, ignores
# SIGTERM, writes its pid and outlives the road's shell.
road() {
  bash -c '
    set -euo pipefail
    source "$1/road_frame.sh"
    step_name="a daemon left behind"
    cp "$(command -v sleep)" "$work/speech-dispatcher"
    setsid sh -c "echo \$\$ >\"$2/daemon\"; trap \"\" TERM; exec \"$work/speech-dispatcher\" 100000" \
      </dev/null >/dev/null 2>&1 &
    # Its trap is set once it has become the daemon.
    until [ -s "$2/daemon" ] && [ "$(cat "/proc/$(cat "$2/daemon")/comm" 2>/dev/null)" = speech-dispatch ]; do
      [ "$SECONDS" -lt 60 ] || fail "the daemon did not start"
      sleep 0.05
    done
  ' road "$here" "$outside"
}

road 2>"$outside/road.log" || fail "the road failed: $(cat "$outside/road.log")"
daemon=$(cat "$outside/daemon")
if read -r stat 2>/dev/null <"/proc/$daemon/stat" && [[ "${stat##*) }" != Z* ]]; then
  fail "the daemon the road left still runs"
fi
grep -q "speech-dispatch" "$outside/road.log" || fail "the road did not say what it ended: $(cat "$outside/road.log")"
kill -0 "$users_own" 2>/dev/null || fail "the road ended a process it did not start"
echo "the road ended its daemon ($daemon) and left the user's own ($users_own)"
