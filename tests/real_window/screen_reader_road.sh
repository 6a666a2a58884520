#!/usr/bin/env bash
# The program with a real screen reader: Orca in the road's desktop session (a private session bus
# with the accessibility bus and an unlocked keyring), speaking through a speech-dispatcher of the
# road's own whose only voice appends "language|text" to a file. Each step waits for what a learner
# hears through Orca: the login fields by their names, the PIN field as a password field from its
# first focus and a PIN never spoken, the sign-up fields by their names and each drop-down choice,
# the alert after sign-up with its title once and its text, the course-language dialog, the More
# Options menu's entries, and never the name of the stack of screens, nor the window's name again.
#
#   tests/real_window/screen_reader_road.sh BUILD_FOLDER
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

# Fails when Orca said one of the characters alone (its echo of a typed key) between the heard
# line and the heard mark.
never_heard_any_of() {
  local from=$1 characters=$2 i
  for ((i = 0; i < ${#characters}; i++)); do
    if sed -n "$((from + 1)),${heard_mark}p" "$heard" | cut -d'|' -f2- | sed 's/[ .]*$//' \
      | grep -aqixF -- "${characters:i:1}"; then
      fail "Orca said a typed PIN character: ${characters:i:1}"
    fi
  done
}

# Fails unless each text was heard on exactly one line between the heard line and the heard mark.
heard_once_since() {
  local from=$1 text count
  shift
  for text in "$@"; do
    count=$(sed -n "$((from + 1)),${heard_mark}p" "$heard" | grep -acF -- "$text" || true)
    [ "$count" = 1 ] || fail "heard $count times: $text ($(sed -n "$((from + 1)),${heard_mark}p" "$heard" | tr '\n' ' '))"
  done
}

# Waits until Orca has said the name of the control that has the focus now.
expect_focus_heard() {
  local name
  name=$(grep -a "utterance focus" "$work/app.log" | tail -n 1 | sed -n 's/.*"\(.\+\)"$/\1/p')
  [ -n "$name" ] || fail "the focused control has no name"
  expect_heard "$name" 30
}

# As a learner who listens: one key at a time, each control the focus reaches heard by its name
# before the next key, until the control of that object name has the focus.
move_focus_listening() {
  local name=$1 with=${2:-Tab}
  for _ in $(seq 1 25); do
    focus_is_in "$name" && return 0
    key "$with"
    wait_for 3 has_line "utterance focus" || continue
    expect_focus_heard
  done
  fail "the focus did not reach $name with $with"
}

# Types into a password field as a learner who listens to each key: Orca's echo of a key
# ("black circle") is heard before the next key, which would cut it off.
type_listening() {
  local text=$1 i
  for ((i = 0; i < ${#text}; i++)); do
    type_text "${text:i:1}"
    expect_heard "black circle" 20
  done
}

# The field reached with Down, its name heard, then the text.
fill() {
  move_focus_listening "$1" Down
  type_text "$2"
}

# A stand-in for the learner's own screen reader: a process named "orca" of the same user, which
# the road must leave running.
start_learners_orca() {
  mkdir -p "$work/learner"
  cp "$(command -v sleep)" "$work/learner/orca"
  "$work/learner/orca" 100000 &
  learners_orca=$!
  pids+=("$learners_orca")
}

# ---- the road ----

start_display
start_session_bus with-keyring
use_english_locale
start_speech_file
start_learners_orca
start_orca
start_server
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export KORUMBELA_ALL_MENU_ENTRIES=1 # the server lists in the menu

step_name="login screen: the user name field"
start_app
expect "utterance focus QLineEdit /userName/" 40
expect_heard "Username with star text" 30

step_name="login screen: the PIN field on its first focus, a PIN typed there"
key Tab
expect_heard "Password with star password text" 30
from=$heard_mark
type_listening "Zq"
key shift+Tab
expect_heard "Username with star" 30
never_heard_any_of "$from" "Zq"

step_name="sign-up: every field by its name, the PINs never spoken"
move_focus_listening signUp
key Return
fill name "Asha"
fill mobile "9800000001"
fill email "asha@example.org"
fill gender "F"
move_focus_listening next Down
key Return
# The second page's heading, heard before the first key moves on from it.
expect "utterance focus AnnouncedField /heading/SignUpScreen2/" 30
expect_heard "Sign Up Screen 2" 30
fill userName "asha"
move_focus_listening pin Down
from=$heard_mark
type_listening "Asha2001"
move_focus_listening confirmPin Down
type_listening "Asha2001"
fill date "05" # Orca speaks in order: what it said for the PINs is all before this name
never_heard_any_of "$from" "Asha2001"
# A choice on a closed drop-down, which Orca does not read, is said by the program.
expect_heard "en|05" 30
fill month "Jun"
expect_heard "en|Jun" 30
fill year "2001"
fill StateDropDown "M"
expect_heard "en|Madhya Pradesh (MP)" 30
wait_for 20 grep -q "unique_username" "$work/server.log" || fail "the username was not checked"
move_focus_listening signUp Down
key Return

step_name="the alert after sign-up: its title once, its message with it"
expect "utterance focus AnnouncedField /title/ShowAlertDialog/" 60
from=$heard_mark
expect_focus_heard
expect_heard "User Registered Successfully" 30
heard_once_since "$from" "|Success."
move_focus_listening okay
key Return

step_name="the course-language dialog"
expect "utterance focus AnnouncedField /title/ChangeCourseLanguageDialog/" 60
expect_focus_heard
move_focus_listening languages

step_name="the course-language choice heard on Down and Up, once each"
from=$heard_mark
app_from=$(wc -l <"$work/app.log")
for choice in Marathi Hindi; do
  key Down
  expect_heard "$choice" 30
done
key Up
expect_heard "Marathi" 30
# Each once: by Orca alone (the program leaves the choice to the screen reader that runs).
heard_once_since "$from" Hindi
! tail -n +"$((app_from + 1))" "$work/app.log" | grep -aqE "utterance say en-US (Marathi|Hindi)$" \
  || fail "the program doubled Orca's reading of the choice"
move_focus_listening ok
key Return
expect "utterance say hi-IN 1. " 240

step_name="the More Options menu's entries"
heard_mark=$(wc -l <"$heard")
move_focus_to moreOptions
expect_heard "More Options" 30
key Return
expect "utterance popup QMenu /moreOptionsMenu/" 10
expect_heard "Accessibility Option" 30
for entry in "Refresh Content" "Practice lessons" "Change Course Language" "Logout" "Your Progress"; do
  key Down
  expect_heard "$entry" 30
done

step_name="Escape from the menu: back on More Options, heard once"
key Escape
expect "utterance focus QToolButton /moreOptions/" 20
expect_heard "More Options" 30
# Orca reads the button; the program, which says it when no screen reader runs, stays silent.
! new_lines | grep -aqF "utterance say en-US More Options button" \
  || fail "the program doubled Orca's reading of More Options"

# Opens the menu's entry that many Downs from its first, then waits for the screen's title.
open_from_menu() {
  local downs=$1 title=$2
  heard_mark=$(wc -l <"$heard")
  move_focus_to moreOptions
  key Return
  expect "utterance popup QMenu /moreOptionsMenu/" 10
  for _ in $(seq "$downs"); do key Down; done
  key Return
  expect_heard "$title" 30
}

step_name="Your Progress: its title once, the empty line once"
open_from_menu 5 "Your Progress Screen"
from=$((heard_mark - 1))
expect_heard "Progress list is empty" 30
# Escape: what is heard of More Options shows that all there was to hear of the screen was heard.
key Escape
expect "utterance focus QToolButton /moreOptions/" 20
expect_heard "More Options" 30
heard_once_since "$from" "Your Progress Screen" "Progress list is empty"

step_name="Notifications: the first item heard"
open_from_menu 6 "Notifications list screen"
expect_heard "Welcome, Asha" 30
key Escape
expect "utterance focus QToolButton /moreOptions/" 20

step_name="no screen-reader noise: the stack of screens never, the window's name once at start"
! grep -aqF "layered pane" "$heard" || fail "Orca named the stack of screens: $(grep -acF "layered pane" "$heard") times"
[ "$(grep -acxF "en|Korumbela." "$heard")" -le 1 ] || fail "Orca said the window's name again: $(grep -acxF "en|Korumbela." "$heard") times"

step_name="the learner's own screen reader still runs"
kill -0 "$learners_orca" 2>/dev/null || fail "the road ended a screen reader it did not start"

echo "screen-reader road passed"
