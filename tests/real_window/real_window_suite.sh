#!/usr/bin/env bash
# The program in a real X window (Xvfb with the Openbox window manager), driven by real key events
# (xdotool), against the local content server. The program writes what it speaks, plays and
# focuses to its log (--log-utterances); each step waits for the line a learner would hear.
#
#   tests/real_window/real_window_suite.sh BUILD_FOLDER [desktop|desktop-without-keyring|desktop-locked-keyring|bare]
#
# The session: a learner's desktop (a session bus with accessibility on, IBus, and an unlocked
# keyring), the same without a keyring or with a locked one, or a bare machine without a bus. With
# the locked keyring, no window but the program's may come up (the keyring's password prompt would
# take the keys), and the keyring stays locked.
# The roads: sign-up, the course language, a lessons request answered 500 and Retry, the first
# row spoken; a new start (signed in, or a login without a keyring), Down speaks the next row; Tab
# to More Options and Enter, Escape back on it (heard) and Tab on to the rows (the row spoken); the
# server lists from the menu, left with Escape; a lesson's welcome
# screen left with a double F4; the contact request form opened with F5 on a welcome screen and
# left with Escape, after which the welcome screen's keys work again; the help keys opened with F1
# on a welcome screen, left with Escape and, opened again, with F4 twice half a second apart; the
# welcome screen's keys then work again. Every wait has a limit; nothing waits for a fixed time.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)
session=${2:-desktop}
# The menu shows the server lists too.
export KORUMBELA_ALL_MENU_ENTRIES=1

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"

# ---- the roads ----

start_display
case "$session" in
desktop)
  start_session_bus with-keyring
  start_ibus
  ;;
desktop-without-keyring)
  start_session_bus without-keyring
  start_ibus
  ;;
desktop-locked-keyring)
  start_session_bus locked-keyring
  start_ibus
  # A step that fails there names the window that took the keys, if one did.
  fail() {
    echo "$*" >&2
    local others
    others=$(foreign_windows)
    [ -z "$others" ] || [[ "$*" == "a window that is not"* ]] \
      || echo "a window that is not the program's is up: $others" >&2
    exit 1
  }
  ;;
bare) no_session_bus ;;
*) fail "unknown session: $session (desktop, desktop-without-keyring, desktop-locked-keyring or bare)" ;;
esac
start_server --fail-lessons 1

step_name="sign-up"
start_app
expect "utterance focus" 40 # the login screen is up and focused
sign_up

step_name="sign-up success, Okay, the course language"
choose_course_language 1
[ "$session" != desktop-locked-keyring ] || only_program_windows

step_name="lessons answered 500: the failed view"
expect "utterance say en-US Something went wrong. Please try again. Press Enter to try again" 60
key Return
step_name="Retry: the list"
expect "utterance say hi-IN 1. " 240
[ "$session" != desktop-locked-keyring ] || only_program_windows

if [ "$session" = desktop ]; then
  step_name="start again with the learner signed in"
  # The credential store kept the session: the list comes back with the focus on its rows.
  stop_app
  start_app
  expect "utterance say hi-IN 1. " 60
else
  step_name="start again, log in"
  # Without a credential store the session does not outlive the program: the learner is logged
  # out at start and logs in again; the list then has the focus.
  stop_app
  start_app
  expect "utterance focus QLineEdit /userName/LoginScreen/" 40
  type_text "asha"
  key Tab
  type_text "Asha2001"
  move_focus_to login
  key Return
  expect "utterance say hi-IN 1. " 60
fi
key Down
expect_spoken "2. " 10
if [ "$session" = desktop-locked-keyring ]; then
  step_name="the locked keyring left alone"
  only_program_windows
  grep -aqF "No credential store (the default keyring is locked)" "$work/app.log" \
    || fail "the program did not log that it keeps the token in memory"
  login_keyring_is_locked || fail "the login keyring was unlocked"
fi

step_name="Tab to More Options, Enter"
move_focus_to moreOptions
expect "utterance say en-US More Options button" 10
key Return
expect "utterance popup QMenu /moreOptionsMenu/" 10
step_name="Escape from the menu: More Options again, heard; Tab onto the rows speaks the row"
key Escape
expect "utterance say en-US More Options button" 20
# The focus never left the button for Qt (the menu had the keys), so no focus line is written; Tab
# reaching the rows shows where it is.
key Tab
expect "utterance focus QListWidget /lessons/" 10
expect_spoken "2. " 10 # the row the learner left

# The lists the server keeps, from the menu's entries that KORUMBELA_ALL_MENU_ENTRIES adds:
# each opens, its rows move, Escape leaves it, and the More Options button has the focus again.
for entry in "5|Your Progress Screen" "6|Notifications list screen" "7|Contact Dolmet Request's List Screen"; do
  IFS='|' read -r down screen <<<"$entry"
  step_name="$screen by the menu, Escape"
  move_focus_to moreOptions
  key Return
  expect "utterance popup QMenu /moreOptionsMenu/" 10
  for _ in $(seq "$down"); do key Down; done
  key Return
  wait_for 20 focus_is_in "$screen" || fail "the list did not take the focus"
  key Down
  key Escape
  expect "utterance focus QToolButton /moreOptions/" 20
  # Its name is said a moment after the focus; a Down sent before that would hear the name.
  expect "utterance say en-US More Options button" 20
  key Down
  expect_spoken "1. " 10
  key Down
  expect_spoken "2. " 10 # where the roads below start from
done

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

step_name="help keys by F1 on a welcome screen, Escape"
key Up
key Return
expect "utterance play" 20
key F1
expect "utterance focus QListWidget /KeyStrokesScreen/" 20 # the first entry
expect "utterance say" 10
key Escape
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 20
expect "Keys back after the help keys" 20

step_name="help keys by F1 again, F4 twice at a learner's pace"
key F1
expect "utterance focus QListWidget /KeyStrokesScreen/" 20
key --delay 500 F4 F4
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 20
expect "Keys back after the help keys" 20
key F4
key F4
expect "utterance say hi-IN 1. " 20
key Down
expect_spoken "2. " 10

echo "real-window roads passed"
