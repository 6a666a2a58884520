# The program in a real X window, driven by real key events: the display, the window manager, the
# content server, the program with its log of what it speaks and focuses, and the key presses.
# Sourced by the real-window suite and by scripts/benchmark; the caller defines fail() and the
# variables work (a scratch folder) and pids (the processes to stop at the end), and sets -e.

# How many times the limits below a wait may take: each limit is what an idle machine needs with
# room to spare, and a machine with every core busy takes several times as long. A wait ends as
# soon as its line is there, so a longer limit costs only a failing run.
patience=${KORUMBELA_ROAD_PATIENCE:-4}

# Runs the check until it succeeds or the seconds (times the patience) are over.
wait_for() {
  local seconds=$1
  shift
  local until=$((SECONDS + seconds * patience))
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

# ---- a desktop session ----

# A learner's desktop session of our own: HOME and the XDG folders in the scratch folder, a
# private session bus that starts the system's services on demand (the accessibility bus of
# at-spi2-core and gnome-keyring among them), and accessibility switched on, as a screen reader
# does. "with-keyring": the login keyring made and unlocked, as a desktop login does;
# "without-keyring": gnome-keyring can be started but holds no keyring, so a write to it would
# ask for a new keyring password; "locked-keyring": the login keyring exists but is locked, as on a
# desktop that logs in by itself, so reading or writing it asks for its password in a window of its
# own. What the bus starts ends with the bus.
start_session_bus() {
  local keyring=${1:-with-keyring}
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
  mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  cat >"$work/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$XDG_RUNTIME_DIR</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
  <standard_session_servicedirs/>
</busconfig>
CONF
  dbus-daemon --config-file="$work/bus.conf" --fork --print-address=1 --print-pid=1 >"$work/bus"
  pids+=("$(sed -n 2p "$work/bus")")
  export DBUS_SESSION_BUS_ADDRESS
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null \
    || fail "the accessibility bus did not start"
  case "$keyring" in
  without-keyring) ;;
  locked-keyring) start_locked_keyring ;;
  *) start_keyring ;;
  esac
}

# A bare machine: no session bus at all (and none started on demand).
no_session_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
}

# The credential store of a desktop: gnome-keyring with its login keyring unlocked.
start_keyring() {
  printf 'road-keyring' | gnome-keyring-daemon --unlock --daemonize --components=secrets >"$work/keyring" \
    || fail "gnome-keyring did not start"
  wait_for 20 sh -c 'dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q "boolean true"' \
    || fail "no secret service on the bus"
}

# The login keyring made with a password and then locked over the Secret Service, which needs no
# prompt; nothing types the password again.
start_locked_keyring() {
  start_keyring
  gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
    --method org.freedesktop.Secret.Service.Lock "['/org/freedesktop/secrets/collection/login']" >/dev/null \
    || fail "the login keyring could not be locked"
  login_keyring_is_locked || fail "the login keyring did not lock"
}

login_keyring_is_locked() {
  gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets/collection/login \
    --method org.freedesktop.DBus.Properties.Get org.freedesktop.Secret.Collection Locked | grep -q true
}

# Prints the top-level windows the window manager manages (_NET_CLIENT_LIST) that are not the
# program's, one "name (process)" a line: a keyring's password prompt, or any other window that
# would take the keys from the learner.
foreign_windows() {
  local window owner
  for window in $(xprop -root _NET_CLIENT_LIST 2>/dev/null | grep -o '0x[0-9a-f]*'); do
    owner=$(xdotool getwindowpid "$window" 2>/dev/null || echo none)
    [ "$owner" = "$app_pid" ] || echo "\"$(xdotool getwindowname "$window" 2>/dev/null)\" (process $owner)"
  done
}

only_program_windows() {
  local others
  others=$(foreign_windows)
  [ -z "$others" ] || fail "a window that is not the program's is up: $others"
}

# The input method of a Marathi or Hindi desktop: an IBus daemon, and Qt told to use it.
start_ibus() {
  ibus-daemon --single --panel=disable >"$work/ibus.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c "ls '$XDG_CONFIG_HOME'/ibus/bus/* >/dev/null 2>&1" || fail "IBus did not start"
  export QT_IM_MODULE=ibus
}

start_server() {
  rm -f "$work/port" # a server started before wrote its port there
  "$build/korumbela_content_server" --port 0 "$@" >"$work/port" 2>"$work/server.log" &
  pids+=($!)
  wait_for 20 test -s "$work/port" || fail "the content server did not start"
  server="http://127.0.0.1:$(head -n 1 "$work/port")"
}

# The en_US.UTF-8 locale a screen reader runs in (as "env \"${english[@]}\" COMMAND"), made in the
# scratch folder when the system lacks it: Orca reads out nothing in a locale it cannot load.
english=(LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8)
use_english_locale() {
  if ! locale -a 2>/dev/null | grep -qi '^en_US\.utf-\?8$'; then
    mkdir -p "$work/locale"
    localedef -i en_US -f UTF-8 "$work/locale/en_US.UTF-8" 2>"$work/localedef.log" \
      || fail "the en_US.UTF-8 locale could not be made"
    english+=(LOCPATH="$work/locale")
  fi
}

# ---- the program and its log ----

mark=0
start_app() {
  : >>"$work/app.log"
  mark=$(wc -l <"$work/app.log")
  QT_QPA_PLATFORM=xcb QT_MEDIA_BACKEND=gstreamer "$build/korumbela" --server "$server" \
    --data-root "${data_root:-$work/data}" --log-utterances >>"$work/app.out" 2>>"$work/app.log" &
  app_pid=$!
  wait_for 30 sh -c "xdotool search --onlyvisible --pid $app_pid >/dev/null 2>&1" || fail "no window"
  app_window=$(xdotool search --onlyvisible --pid "$app_pid" | head -n 1)
  xdotool windowactivate --sync "$app_window" >/dev/null 2>&1 || true
}

# Another program's window beside the program's (xmessage): activating it takes the keyboard from
# the program, as a learner who turns to another program does. Started before the program, whose
# window then takes the keyboard.
start_other_window() {
  xmessage -title road-other-window -geometry +40+40 "Another program" >"$work/xmessage.log" 2>&1 &
  pids+=($!)
  wait_for 20 sh -c 'xdotool search --onlyvisible --name "^road-other-window$" >/dev/null 2>&1' \
    || fail "the other window did not show"
  other_window=$(xdotool search --onlyvisible --name "^road-other-window$" | head -n 1)
}

# Gives the keyboard to the window (the program's is app_window) and waits until it has it.
activate_window() {
  xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true
  wait_for 10 sh -c '[ "$(xdotool getactivewindow 2>/dev/null)" = "$0" ]' "$1" || fail "window $1 did not take the keyboard"
}

stop_app() {
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# The log lines written since the last mark.
new_lines() { tail -n +"$((mark + 1))" "$work/app.log"; }
has_line() { new_lines | grep -aqF -- "$1"; }
has_whole_line() { new_lines | grep -aqxF -- "$1"; }

# The signed-in learner's pending progress file (the progress rows the database did not take), and
# how many rows it holds.
pending_file() {
  find "${data_root:-$work/data}/support" -maxdepth 1 -name 'pending_progress_[0-9]*.json' 2>/dev/null | head -n 1
}
pending_rows() {
  local file
  file=$(pending_file)
  if [ -n "$file" ]; then jq length "$file"; else echo 0; fi
}
pending_at_least() { [ "$(pending_rows)" -ge "$1" ]; }

# Fails when a line holding the text was written since the line number.
never_since() {
  local from=$1 text=$2
  if tail -n +"$((from + 1))" "$work/app.log" | grep -aqF -- "$text"; then
    fail "written: $text"
  fi
}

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

# The list's first row said after an import: the refresh's "100 %" may end after the list has the
# focus, and the row waits for it, so the row need not be the next thing said.
expect_first_row_after_import() {
  wait_for 30 sh -c "tail -n +$((mark + 1)) '$work/app.log' | grep -aqE 'utterance say [^ ]+ 1\\. '" \
    || fail "the first row was not said after the import (last lines: $(new_lines | tail -n 5 | tr '\n' '|'))"
}

# Waits for a log line that is exactly the text (where a shorter text is also the start of a longer
# one), then moves the mark past it. The failure says what is missing and the last lines written,
# unless the caller gives its own message.
expect_line() {
  local text=$1 seconds=${2:-30}
  wait_for "$seconds" sh -c "tail -n +$((mark + 1)) '$work/app.log' | grep -aqxF -- \"\$0\"" "$text" \
    || fail "${3:-no line: $text (last lines: $(new_lines | tail -n 5 | tr '\n' '|'))}"
  local at
  at=$(new_lines | grep -anxF -- "$text" | head -n 1 | cut -d: -f1)
  mark=$((mark + at))
}

# Waits for the program to say exactly the Hindi-voiced text: a sub-task's "क" is also the start of
# its task's "क टाइप करें".
expect_said() {
  expect_line "utterance say hi-IN $1" "${2:-30}" "not heard: $1"
}

# The first line since the mark that holds one of the texts (a right answer is praised by one of
# several, drawn at random); moves the mark past it.
expect_one_of() {
  local seconds=$1 patterns=() text
  shift
  for text in "$@"; do patterns+=(-e "$text"); done
  wait_for "$seconds" sh -c 'from=$1 log=$2; shift 2; tail -n +"$from" "$log" | grep -aqF "$@"' - "$((mark + 1))" "$work/app.log" "${patterns[@]}" \
    || fail "heard none of: $* (last lines: $(new_lines | tail -n 5 | tr '\n' '|'))"
  local at
  at=$(new_lines | grep -anF "${patterns[@]}" | head -n 1 | cut -d: -f1)
  mark=$((mark + at))
}

key() {
  mark=$(wc -l <"$work/app.log")
  xdotool key --clearmodifiers "$@"
}

# Shift held down around the key, as a hand does: xdotool's "key shift+F2" lets Shift go before F2,
# and the program decides a shortcut when its key is released.
key_with_shift() {
  mark=$(wc -l <"$work/app.log")
  xdotool keydown Shift_L key "$1" keyup Shift_L
}

# Names the step a failure is reported at, and prints how long the road had run when it began: a
# slow step shows in the ctest output.
step() {
  step_name=$1
  echo "${SECONDS}s: $step_name"
}

# Noted as pressed: a road that listens to a screen reader tells its echo of the text from anything
# else (speech_file.sh).
type_text() {
  pressed+=("text:$1")
  xdotool type --delay 30 -- "$1"
}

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

# Moves down the lesson list from its first row, each row heard, to the lesson of that number (the
# course's numbers have gaps), and opens it.
open_lesson() {
  local rows line
  for ((rows = 1; rows <= 20; rows++)); do
    key Down
    expect "utterance say " 20
    line=$(sed -n "${mark}p" "$work/app.log")
    if [[ "$line" == *"utterance say "*" $1. "* ]]; then
      key Return
      return
    fi
  done
  fail "no lesson $1 in the list"
}

# The More Options menu's entry that many Downs below its first, from the lesson list (the
# program says the button's name: no screen reader runs).
open_menu_entry() {
  move_focus_to moreOptions
  expect "utterance say en-US More Options button" 20
  key Return
  expect "utterance popup QMenu /moreOptionsMenu/" 10
  for _ in $(seq "$1"); do key Down; done
  key Return
}

# Signs up the learner "asha" (PIN Asha2001) from the login screen, up to the press of Sign Up.
sign_up() {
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
}

# A contact request from a screen whose F5 opens the form: the reason "App  related issue", the
# description typed, submitted, and the alert that says it was filed.
file_contact_request() {
  key F5
  expect "utterance focus AnnouncedField /heading/ContactDolmetScreen/" 20
  move_focus_to ReasonDropdown
  key Down # "App  related issue"
  move_focus_to description
  type_text "$1"
  move_focus_to submit
  key Return
  expect 'utterance focus AnnouncedField /message/ShowAlertDialog/MyApp/ "Request Submitted Successfully"' 20
}

# A token of a server session of the road's own for the learner asha, to ask the server what it
# holds for her.
server_token() {
  curl -sf -X POST -H 'Content-Type: application/json' -d '{"username":"asha","password":"Asha2001"}' \
    "$server/api/v2/sessions/login" | jq -r .data.token
}

# After sign-up: its success closed with Okay, and the course language that many rows down chosen.
choose_course_language() {
  move_focus_to okay
  key Return
  move_focus_to languages
  # Without a screen reader the program says each language the learner moves onto; with one
  # (a road that set screen_reader_runs), the screen reader reads it and the program is silent.
  local labels=(Marathi Hindi "English Typing Marathi Instructions") codes=(MR HI EN_MR) i
  for ((i = 0; i < $1; i++)); do
    key Down
    if [ -n "${screen_reader_runs:-}" ]; then
      # The dialog logs the code of the language chosen.
      wait_for 10 has_whole_line "${codes[i]}" || fail "the course language did not move to ${codes[i]}"
    else
      expect "utterance say en-US ${labels[i]}" 10
    fi
  done
  move_focus_to ok
  key Return
}

# A new learner signed up from the login screen of a program just started, on the Hindi course,
# its lesson list heard.
sign_up_to_hindi_course() {
  start_app
  expect "utterance focus" 40
  sign_up
  choose_course_language 2
  expect "utterance say hi-IN 1. होम रो: दायाँ हाथ" 240
}

# Orca's greeting heard; fails at once when Orca has ended instead.
orca_greeted() {
  kill -0 "$orca_pid" 2>/dev/null || fail "Orca ended: $(tail -n 5 "$work/orca.log")"
  grep -aqF "Screen reader on" "$heard"
}

# Orca beside the program, as a blind learner runs it, speaking through the road's speech file
# (speech_file.sh): started through road_orca.py, never with "orca --replace", which would end the
# user's own Orca; ended with the road's other processes, by its pid.
start_orca() {
  gsettings set org.gnome.desktop.a11y.applications screen-reader-enabled true
  gsettings set org.gnome.desktop.interface toolkit-accessibility true
  # The Python that Orca is installed for (its command's own interpreter), whatever python3 the
  # PATH finds first.
  local python
  python=$(sed -n '1s/^#! *//p' "$(command -v orca)")
  [ -x "${python%% *}" ] || fail "no interpreter for Orca: $python"
  env "${english[@]}" $python "$(dirname "${BASH_SOURCE[0]}")/road_orca.py" "$work/orca-debug.txt" >"$work/orca.log" 2>&1 &
  orca_pid=$!
  pids+=("$orca_pid")
  wait_for 60 orca_greeted || fail "not heard: Screen reader on"
  expect_heard "Screen reader on" 1
  screen_reader_runs=1
}
