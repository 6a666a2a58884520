#!/usr/bin/env bash
# The end of a road (road_frame.sh's stop_all) ends what the road started and nothing else: a
# daemon started for the road's runtime folder that has left its parent and ignores SIGTERM (as
# speech-dispatcher and its modules do) is ended, and the road still ends with success; a process
# of the same name started outside the road keeps running. So too when the road is stopped from
# outside midway, by SIGTERM or by SIGKILL (its watcher then ends what it left). What the road asked
# to have undone at its end (road_releases) is undone, unless it was killed outright.
#
#   tests/real_window/road_frame_test.sh
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
outside=$(mktemp -d)
users_own=
cleanup() {
  [ -z "$users_own" ] || kill "$users_own" 2>/dev/null || true
  # A road stopped from outside that failed to end.
  [ ! -s "$outside/ready" ] || kill -KILL "$(cat "$outside/ready")" 2>/dev/null || true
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
# SIGTERM, writes its pid and outlives the road's shell. With "waits", the road then waits to be
# stopped from outside.
road() {
  bash -c '
    set -euo pipefail
    source "$1/road_frame.sh"
    step_name="a daemon left behind"
    echo "$work" >"$2/work"
    outside=$2
    note_released() { : >"$outside/released"; }
    road_releases+=(note_released)
    cp "$(command -v sleep)" "$work/speech-dispatcher"
    setsid sh -c "echo \$\$ >\"$2/daemon\"; trap \"\" TERM; exec \"$work/speech-dispatcher\" 100000" \
      </dev/null >/dev/null 2>&1 &
    # Its trap is set once it has become the daemon.
    until [ -s "$2/daemon" ] && [ "$(cat "/proc/$(cat "$2/daemon")/comm" 2>/dev/null)" = speech-dispatch ]; do
      [ "$SECONDS" -lt 60 ] || fail "the daemon did not start"
      sleep 0.05
    done
    if [ "$3" = waits ]; then
      echo $$ >"$2/ready"
      while :; do sleep 0.2; done
    fi
  ' road "$here" "$outside" "$1"
}

# Whether a process still names the road's scratch folder.
road_left_something() {
  local work proc entry
  work=$(cat "$outside/work")
  for proc in /proc/[0-9]*; do
    while IFS= read -r -d '' entry; do
      [[ "$entry" == *"$work" || "$entry" == *"$work"/* ]] && return 0
    done 2>/dev/null <"$proc/environ" || true
  done
  return 1
}

daemon_runs() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" && [[ "${stat##*) }" != Z* ]]
}

for how in ends TERM KILL; do
  rm -f "$outside/daemon" "$outside/ready" "$outside/work" "$outside/released"
  started=$SECONDS
  if [ "$how" = ends ]; then
    road ends 2>"$outside/road.log" || fail "the road failed: $(cat "$outside/road.log")"
    grep -q "speech-dispatch" "$outside/road.log" || fail "the road did not say what it ended: $(cat "$outside/road.log")"
  else
    road waits 2>"$outside/road.log" &
    waiting=$!
    until [ -s "$outside/ready" ]; do
      kill -0 "$waiting" 2>/dev/null || fail "$how: the road ended early: $(cat "$outside/road.log")"
      sleep 0.05
    done
    # The road's own shell, not the subshell that waits for it.
    kill -"$how" "$(cat "$outside/ready")"
    wait "$waiting" || true
  fi
  daemon=$(cat "$outside/daemon")
  # SIGTERM first, SIGKILL 5 s later for what ignores it; a busy machine may take longer.
  until ! daemon_runs "$daemon" && ! road_left_something; do
    [ "$((SECONDS - started))" -lt 120 ] || fail "$how: the road left the daemon $daemon or another process running"
    sleep 0.2
  done
  kill -0 "$users_own" 2>/dev/null || fail "$how: the road ended a process it did not start"
  # What the road must undo is undone whenever its own end runs (SIGKILL runs none).
  [ "$how" = KILL ] || [ -e "$outside/released" ] || fail "$how: the road's release did not run"
  echo "$how: the road's daemon ($daemon) ended, the user's own ($users_own) runs on"
  rm -rf "$(cat "$outside/work")"
done
