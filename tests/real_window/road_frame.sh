# What a script of roads needs around the window driver: a scratch folder, the processes to stop
# at the end (the program first), and on a failure the step it failed at and the program's last
# lines. Sourced first; the caller sets step_name as it goes.
work=$(mktemp -d)
pids=()
app_pid=
step_name=start

# The runtime folder is the scratch folder's, whatever session the road makes: the speech daemon
# that the program's first utterance starts (speech-dispatcher's autospawn) is started for it, so
# it is the road's own and is told apart from the user's by it.
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Whether one of the NUL-separated entries of the file (a process's environ or cmdline) names the
# scratch folder or something in it.
names_work() {
  local entry
  while IFS= read -r -d '' entry; do
    [[ "$entry" == *"$work" || "$entry" == *"$work"/* ]] && return 0
  done <"$1"
  return 1
}

# The processes other than this script that name the scratch folder in their environment or
# command line: all the road started, and what those started in turn (speech-dispatcher and its
# modules leave their parent, ignore SIGTERM and would live on for hours). Builtins only, so the
# search starts no process that it would find.
road_processes() {
  local proc pid
  for proc in /proc/[0-9]*; do
    pid=${proc#/proc/}
    if [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] || [ "$pid" = "${watcher_pid:-}" ]; then
      continue
    fi
    if names_work "$proc/environ" 2>/dev/null || names_work "$proc/cmdline" 2>/dev/null; then
      echo "$pid"
    fi
  done
}

# Whether the process has ended (one that has may stay a zombie until its parent takes it).
has_ended() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 0
  stat=${stat##*) }
  [ "${stat%% *}" = Z ]
}

# Waits, with a bound, until every given process has ended.
ended_within() {
  local seconds=$1 pid
  shift
  local until=$((SECONDS + seconds))
  for pid in "$@"; do
    while ! has_ended "$pid"; do
      [ "$SECONDS" -lt "$until" ] || return 1
      sleep 0.05
    done
  done
}

# SIGTERM, then SIGKILL for what is still there after the bound.
end_processes() {
  [ "$#" -gt 0 ] || return 0
  kill "$@" 2>/dev/null || true
  ended_within 5 "$@" && return 0
  kill -KILL "$@" 2>/dev/null || true
  ended_within 5 "$@" || true
}

# What a road must undo once its processes have ended, before its folder goes (a disk it mounted, a
# file it made immutable): commands, run in turn however the road ends.
road_releases=()

# A road with nothing to show here, before it has started anything: exit code 77, which its ctest
# counts as skipped.
skip_road() {
  echo "skipped: $*"
  trap - EXIT
  rm -rf "$work"
  exit 77
}

# Files made immutable (chattr +i) take no write, not even through a descriptor the program already
# holds. Whatever the road made so is made writable again at its end, or its folder could not go.
immutable_files=()
make_immutable() {
  immutable_files+=("$@")
  chattr +i "$@" 2>/dev/null
}
make_writable() {
  chattr -i "$@"
  local file kept=() other
  for file in "${immutable_files[@]}"; do
    for other in "$@"; do [ "$file" = "$other" ] && continue 2; done
    kept+=("$file")
  done
  immutable_files=(${kept[@]+"${kept[@]}"})
}
release_immutable_files() {
  [ "${#immutable_files[@]}" -eq 0 ] || chattr -i "${immutable_files[@]}" 2>/dev/null || true
}
road_releases+=(release_immutable_files)

# Whether a file in the scratch folder can be made immutable here (root, on a file system that
# knows chattr +i).
can_make_immutable() {
  local probe="$work/immutable-probe"
  touch "$probe"
  chattr +i "$probe" 2>/dev/null || { rm -f "$probe"; return 1; }
  chattr -i "$probe"
  rm -f "$probe"
}

stop_all() {
  local status=$? release
  # The watcher first, so that it does not take part in the ending below.
  local watcher
  if read -r watcher 2>/dev/null <"$work/watcher.pid"; then
    end_processes "$watcher"
  fi
  [ -n "$app_pid" ] && end_processes "$app_pid"
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    end_processes "${pids[$i]}"
    wait "${pids[$i]}" 2>/dev/null || true
  done
  for release in "${road_releases[@]}"; do
    $release || true
  done
  # What the program and the daemons started and left behind.
  local left
  mapfile -t left < <(road_processes)
  if [ "${#left[@]}" -gt 0 ]; then
    echo "Ending what the road's processes left running: $(describe_processes "${left[@]}")" >&2
    end_processes "${left[@]}"
  fi
  # Nothing the road caused may survive it.
  mapfile -t left < <(road_processes)
  if [ "${#left[@]}" -gt 0 ]; then
    echo "Still running after the road: $(describe_processes "${left[@]}")" >&2
    [ "$status" -ne 0 ] || status=1
  fi
  if [ "$status" -ne 0 ]; then
    echo "FAILED at: $step_name (scratch folder $work)" >&2
    echo "---- last lines the program wrote ----" >&2
    tail -n 60 "$work/app.log" >&2 2>/dev/null || true
  else
    rm -rf "$work"
  fi
  exit "$status"
}
trap stop_all EXIT
# Killed outright (SIGKILL, as a test driver's time limit may do) the road runs no trap: a watcher
# outside its process tree ends what the road left once the road is gone. It waits with a builtin,
# so that it starts no process the ending would have to find.
watch_road() {
  local road=$1 tick left
  watcher_pid=$BASHPID
  echo "$watcher_pid" >"$work/watcher.pid"
  exec {tick}<>"$work/watcher.tick"
  while ! has_ended "$road"; do
    read -rt 1 -u "$tick" _ || true
  done
  mapfile -t left < <(road_processes)
  [ "${#left[@]}" -eq 0 ] || end_processes "${left[@]}"
}
mkfifo "$work/watcher.tick"
(watch_road "$$" </dev/null >/dev/null 2>&1 &)
until [ -s "$work/watcher.pid" ]; do
  sleep 0.05
done

# "pid name" of each process.
describe_processes() {
  local pid name described=()
  for pid in "$@"; do
    read -r name 2>/dev/null <"/proc/$pid/comm" || name=gone
    described+=("$pid $name")
  done
  local IFS=,
  echo "${described[*]}"
}

fail() {
  echo "$*" >&2
  exit 1
}
