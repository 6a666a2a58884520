# What a script of roads needs around the window driver: a scratch folder, the processes to stop
# at the end (the program first), and on a failure the step it failed at and the program's last
# lines. Sourced first; the caller sets step_name as it goes.
work=$(mktemp -d)
pids=()
app_pid=
step_name=start

stop_all() {
  local status=$?
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[$i]}" 2>/dev/null || true
    wait "${pids[$i]}" 2>/dev/null || true
  done
  # What the program spawned for itself (speech-dispatcher, detached, its socket under
  # $work/runtime) is the road's too: ended by the ids of the processes naming this scratch folder.
  local spawned pid
  spawned=$(pgrep -f -- "$work/") || true
  for pid in $spawned; do kill "$pid" 2>/dev/null || true; done
  for pid in $spawned; do
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -9 "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    echo "FAILED at: $step_name (scratch folder $work)" >&2
    echo "---- last lines the program wrote ----" >&2
    tail -n 60 "$work/app.log" >&2 2>/dev/null || true
  else
    rm -rf "$work"
  fi
}
trap stop_all EXIT

fail() {
  echo "$*" >&2
  exit 1
}
