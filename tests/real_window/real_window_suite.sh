#!/usr/bin/env bash
# The program in a real X window (Xvfb with the Openbox window manager), driven by real key events
# (xdotool), against the local content server. The program writes what it speaks, plays and
# focuses to its log (--log-utterances); each step waits for the line a learner would hear.
#
#   tests/real_window/real_window_suite.sh BUILD_FOLDER
#
# The roads: sign-up, a lessons request answered 500 and Retry, the first row spoken; a new
# start and a login, Down speaks the next row; Tab to More Options and Enter; a lesson's welcome screen left with a double
# F4; the contact request form opened with F5 on a welcome screen and left with Escape, after
# which the welcome screen's keys work again. Every wait has a limit; nothing waits for a fixed time.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)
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
  if [ "$status" -ne 0 ]; then
    echo "FAILED at: $step_name" >&2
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

# Runs the check until it succeeds or the seconds are over.
wait_for() {
  local seconds=$1
  shift
  local until=$((SECONDS + seconds))
  while ! "$@"; do
    [ "$SECONDS" -lt "$until" ] || return 1
    sleep 0.05
  done
}

# ---- the display, the window manager and the server ----

start_display() {
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' \
    || fail "Openbox did not start"
}

start_server() {
  "$build/korumbela_content_server" --port 0 "$@" >"$work/port" 2>"$work/server.log" &
  pids+=($!)
  wait_for 20 test -s "$work/port" || fail "the content server did not start"
  server="http://127.0.0.1:$(head -n 1 "$work/port")"
}

# ---- the program and its log ----

mark=0
start_app() {
  : >>"$work/app.log"
  mark=$(wc -l <"$work/app.log")
  QT_QPA_PLATFORM=xcb QT_MEDIA_BACKEND=gstreamer "$build/korumbela" --server "$server" \
    --data-root "$work/data" --log-utterances >>"$work/app.out" 2>>"$work/app.log" &
  app_pid=$!
  wait_for 30 sh -c "xdotool search --onlyvisible --pid $app_pid >/dev/null 2>&1" || fail "no window"
  local window
  window=$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)
  xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
}

stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# The log lines written since the last mark.
new_lines() { tail -n +"$((mark + 1))" "$work/app.log"; }
has_line() { new_lines | grep -aqF -- "$1"; }

# Waits for a line that holds the text, then moves the mark past it.
expect() {
  local text=$1 seconds=${2:-30}
  wait_for "$seconds" has_line "$text" || fail "not heard: $text"
  local at
  at=$(new_lines | grep -anF -- "$text" | head -n 1 | cut -d: -f1)
  mark=$((mark + at))
}

# The same for any of the texts; prints the one found.
expect_spoken() {
  expect "utterance say" "${2:-30}"
  local line
  line=$(sed -n "${mark}p" "$work/app.log")
  [[ "$line" == *"$1"* ]] || fail "heard \"${line#*utterance say }\" instead of: $1"
}

key() {
  mark=$(wc -l <"$work/app.log")
  xdotool key --clearmodifiers "$@"
}

type_text() { xdotool type --delay 30 -- "$1"; }

# Whether the last focus line of the log names the object (the focused widget or a parent).
focus_is_in() { grep -a "utterance focus" "$work/app.log" | tail -n 1 | grep -aqF "/$1/"; }

# Presses the key until the focus reaches the widget of that object name (or one inside it).
move_focus_to() {
  local name=$1 with=${2:-Tab}
  focus_is_in "$name" && return 0
  for _ in $(seq 1 25); do
    key "$with"
    wait_for 3 has_line "utterance focus" || continue
    focus_is_in "$name" && return 0
  done
  fail "the focus did not reach $name with $with"
}

# ---- the roads ----

start_display
start_server --fail-lessons 1

step_name="sign-up"
start_app
expect "utterance focus" 40 # the login screen is up and focused
move_focus_to signUp
key Return # Enter presses the link button
move_focus_to name Down
type_text "Asha"
move_focus_to mobile Down
type_text "9800000001"
move_focus_to email Down
type_text "asha@example.org"
move_focus_to gender Down
type_text "F"
move_focus_to next Down
key Return
move_focus_to userName Down
type_text "asha"
move_focus_to pin Down
type_text "Asha2001"
move_focus_to confirmPin Down
type_text "Asha2001"
move_focus_to date Down
type_text "05"
move_focus_to month Down
type_text "Jun"
move_focus_to year Down
type_text "2001"
move_focus_to StateDropDown Down
type_text "M"
wait_for 20 grep -q "unique_username" "$work/server.log" || fail "the username was not checked"
move_focus_to signUp Down
key Return

step_name="sign-up success, Okay"
move_focus_to okay
key Return

step_name="course language"
move_focus_to languages
key Down
move_focus_to ok
key Return

step_name="lessons answered 500: the failed view"
expect "utterance say en-US Something went wrong. Please try again. Press Enter to try again" 60
key Return
step_name="Retry: the list"
expect "utterance say hi-IN 1. " 240

step_name="start again, log in"
# Without a credential store on this machine the session does not outlive the program: the
# learner is logged out at start and logs in again; the list then has the focus.
stop_app
start_app
expect "utterance focus QLineEdit /userName/LoginScreen/" 40
type_text "asha"
key Tab
type_text "Asha2001"
move_focus_to login
key Return
expect "utterance say hi-IN 1. " 60
key Down
expect_spoken "2. " 10

step_name="Tab to More Options, Enter"
move_focus_to moreOptions
expect "utterance say en-US More Options button" 10
key Return
expect "utterance popup QMenu /moreOptionsMenu/" 10
key Escape

step_name="welcome screen, double F4"
move_focus_to lessons Tab
key Up
key Return
expect "utterance play" 20 # the welcome screen's sequence
key F4
key F4
expect "utterance say hi-IN 1. " 20
key Down
expect_spoken "2. " 10

step_name="contact request form by F5, Escape, then the welcome screen's double F4"
key Up
key Return
expect "utterance play" 20
key F5
expect "utterance focus AnnouncedField /heading/ContactDolmetScreen/" 20
key Escape
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 20 # the form has gone
key F4
key F4
expect "utterance say hi-IN 1. " 20
key Down
expect_spoken "2. " 10

echo "real-window roads passed"
