#!/usr/bin/env bash
# A start over damaged files, in a real window (Xvfb with Openbox, xdotool) in a desktop session,
# with a speech-dispatcher of the road's own whose voice writes what it has said (speech_file.sh).
#
#   tests/real_window/damaged_start_files_road.sh BUILD_FOLDER
#
# Garbage in the preferences file, a FIFO in the place of the pending progress and one in the place
# of a refresh's move record: the program reaches its login screen, the alert over it is heard in
# full, telling each once; Enter closes it and the login form has the focus; each file is kept
# aside. A second start tells nothing. Every wait has a limit; nothing waits for a fixed time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

support="$work/data/support"
preferences_told="The settings saved on this computer could not be read."
pending_told="Progress saved on this computer could not be read."
record_told="A download of recordings that was cut off left a record that could not be read."

start_display
start_session_bus without-keyring
start_speech_file
start_server

step_name="damaged files in place"
record="$support/Korumbela/KorumbelaContent/(MR)/Korumbela-Data(MR).moving"
mkdir -p "$(dirname "$record")"
printf '\x8a\x7f\x3b\x2c\x9d\x00\xff\x11' >"$work/garbage"
cp "$work/garbage" "$support/preferences.ini"
mkfifo "$support/pending_progress_unassigned.json" "$record"

step_name="the first screen, over FIFOs"
start_app
expect "The splash opens LoginScreen" 60
step_name="the alert heard in full"
for told in "$preferences_told" "$pending_told" "$record_told"; do
  expect_heard "$told" 30
  heard_mark=0
done
for told in "$preferences_told" "$pending_told" "$record_told"; do
  [ "$(grep -aoF "$told" "$heard" | wc -l)" = 1 ] || fail "told $(grep -aoF "$told" "$heard" | wc -l) times: $told"
done
step_name="Enter closes the alert, the focus reaches the login form"
key Return
expect "utterance focus QLineEdit /userName/LoginScreen/" 30
for kept in "$support/preferences.ini" "$support/pending_progress_unassigned.json" "$record"; do
  ls "$kept".damaged-* >/dev/null 2>&1 || fail "not kept aside: $kept"
done
[ -f "$support/preferences.ini" ] || fail "no new preferences file"
cmp -s "$work/garbage" "$support"/preferences.ini.damaged-* || fail "the damaged preferences were written over"

step_name="a second start tells nothing"
stop_app
start_app
expect "The splash opens LoginScreen" 60
expect "utterance focus QLineEdit /userName/LoginScreen/" 30
! grep -aqF "could not be read" <(new_lines) || fail "told again: $(new_lines | grep -aF 'could not be read')"

echo "damaged start files road passed"
