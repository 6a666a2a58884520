#!/usr/bin/env bash
# Answers typed with an InScript input method on, as on a Marathi or Hindi desktop: the program in
# a real window (Xvfb with Openbox, xdotool) in a desktop session whose IBus daemon is the road's
# own, against the local content server with the Marathi sample course, speaking through a
# speech-dispatcher of the road's own (speech_file.sh).
#
#   tests/real_window/inscript_road.sh BUILD_FOLDER
#
# Sign-up with IBus's default engine, then with the IBus engine m17n:mr:inscript2, then
# m17n:hi:inscript2, then xkb:us::eng (each checked active with `ibus engine`): a word practice
# and a sentence practice (the second lesson, the practices between them skipped with Shift+F2;
# with the first engine, F7 in the reinforced word practice between them spells कर, playing र from
# the letter's recording in the course's media archive),
# the typing test with its word test (the ninth lesson) and the input game (the tenth) answered by
# keys. Each answer is typed into the field as Devanagari (the log's "Text on screen is …") and
# judged right as the log tells: the practice's appreciation, the test's marks (all counted), the
# game's "success". Then, with m17n:mr:inscript2 again, a contact request (F5 on a welcome screen)
# whose description is typed by the same keys: the form keeps the input method, and the server
# (asked with curl and jq) holds the engine's Devanagari. Every wait has a limit; nothing waits for
# a fixed time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

# The recording of the letter र in the course's media archive, as the program plays it.
letter_recording="marathi/characters/audios/translated/c_mr_1503.wav"

# What the course's practices say before skipping is allowed (what a welcome screen of a test says
# last is the shared way_on).
coming_soon="हा सराव लवकरच येत आहे"

# A welcome screen that has begun its sequence, so its keys work.
expect_welcome() {
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
  said_and_heard "$1"
}

# A practice's right answer: the text typed, then an appreciation (one of two texts, one of them
# also recorded; either is drawn at random).
expect_right() {
  expect_line "Text on screen is $1" 20
  press Return
  expect_one_of 30 "marathi/messages/audios/instructions/appreciation_mr.wav" "utterance say hi-IN छान!" \
    "utterance say hi-IN खूप छान!"
}

# The lesson list's rows by their lessons' numbers, top to bottom, and the one with the focus.
rows=(1 2 3 8 9 10 11 12 13 14)
current_row=

index_of_row() {
  local i
  for i in "${!rows[@]}"; do
    [ "${rows[$i]}" = "$1" ] && echo "$i" && return 0
  done
  fail "no row $1"
}

# The row that takes the focus says itself: its number.
row_heard() {
  expect "utterance say hi-IN " 10
  local line
  line=$(sed -n "${mark}p" "$work/app.log")
  line=${line#*utterance say hi-IN }
  current_row=${line%%.*}
}

# The row of the lesson, reached with Down or Up, each row heard, and opened with Enter.
open_row() {
  local target=$1 at to
  at=$(index_of_row "$current_row")
  to=$(index_of_row "$target")
  while [ "$at" -lt "$to" ]; do
    key Down
    row_heard
    at=$((at + 1))
  done
  while [ "$at" -gt "$to" ]; do
    key Up
    row_heard
    at=$((at - 1))
  done
  [ "$current_row" = "$target" ] || fail "the row heard is $current_row, not $target"
  press Return
}

# Back to the lesson list with F4 twice: the list has the focus on the row left, which it says.
back_to_the_list() {
  key --delay 300 F4 F4
  expect "utterance focus QListWidget /lessons/LessonListScreen/" 30
  row_heard
}

# Switches the road's IBus daemon to the engine and checks that it is the one in use. (An m17n
# engine asks setxkbmap for the system layout, which Xvfb's keyboard may refuse: the switch still
# takes place, and the check says whether it did.)
use_engine() {
  ibus engine "$1" >>"$work/ibus.log" 2>&1 || true
  local now
  now=$(ibus engine 2>>"$work/ibus.log")
  [ "$now" = "$1" ] || fail "the IBus engine is \"$now\", not $1"
}

start_display
start_session_bus with-keyring
start_ibus
start_speech_file 0
start_server

step "sign-up, the Marathi course, with IBus's default engine"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 1
expect "utterance say hi-IN 1. " 240
current_row=1

for engine in m17n:mr:inscript2 m17n:hi:inscript2 xkb:us::eng; do
  step "$engine: the engine switched on"
  use_engine "$engine"

  step "$engine: word practice"
  open_row 2
  for _ in 1 2 3 4 5; do
    expect_welcome "$coming_soon"
    press_with_shift F2
  done
  expect_welcome "शब्द टाईप करा आणि एंटर दाबा"
  press Return
  said_and_heard "कत टाईप करा"
  press k l
  expect_right "कत"
  said_and_heard "तक टाईप करा"
  press l k
  expect_right "तक"

  skipped=("कर टाईप करा आणि एंटर दाबा" "टॅब दाबा, कत टाईप करा" "शेवटचे अक्षर बॅकस्पेसने खोडा"
    "कंट्रोल आणि उजवा बाण दाबा")
  if [ "$engine" = m17n:mr:inscript2 ]; then
    step "$engine: F7 spells the reinforced word, its letter र from the recording"
    expect_welcome "${skipped[0]}"
    skipped=("${skipped[@]:1}")
    press Return
    said_and_heard --exactly "कर टाईप करा"
    press F7
    # The word and क are spoken (क has no recording), then र's recording is played.
    expect_said "कर"
    expect_said "क"
    expect "$letter_recording" 20
    played=$(sed -n "${mark}p" "$work/app.log")
    [[ "$played" == *"utterance play "*"/$letter_recording" ]] || fail "र was not played from its recording: $played"
    press_with_shift F2
  fi

  step "$engine: sentence practice"
  for instruction in "${skipped[@]}"; do
    expect_welcome "$instruction"
    press_with_shift F2
  done
  expect_welcome "कत तक टाईप करा आणि एंटर दाबा"
  press Return
  said_and_heard "कत तक टाईप करा"
  press k l space l k
  expect_right "कत तक"
  # The lesson is done: the next one welcomes the learner, whose keys work once it has spoken.
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
  said_and_heard "$way_on"
  back_to_the_list

  step "$engine: word test, with the rest of the typing test"
  open_row 9
  take_test_sub_lesson --typed "Word Test" WordTest "कत टाईप करा" "k l" "कत" "तक टाईप करा" "l k" "तक"
  take_test_sub_lesson --typed "Character Test" CharacterTest "क टाईप करा" k "क" "त टाईप करा" l "त"
  take_test_sub_lesson --typed "Sentence Test" SentenceTest "कत तक टाईप करा" "k l space l k" "कत तक"
  # Each answer right: every one of them counted.
  expect_line "Marks obtained is 5 out of 5" 30
  expect "utterance say en-US Test Score : Good" 30
  expect_heard "|Test Score : Good" 30
  back_to_the_list

  step "$engine: input game"
  open_row 10
  expect "utterance focus QPushButton /start/StartButtonForGames/CharacterInputGame/" 60
  press Return
  said_and_heard "टाईप करा क"
  press k
  expect_line "Text on screen is क" 20
  press Return
  expect_line "user input is क" 20
  expect_line "success" 20
  said_and_heard "टाईप करा त"
  press l
  expect_line "Text on screen is त" 20
  press Return
  expect_line "user input is त" 20
  expect_line "success" 20
  expect "utterance say en-US Test Score : Good Score" 30
  expect_heard "|Test Score : Good Score" 30
  back_to_the_list
done

step "m17n:mr:inscript2 again: the contact request form keeps it, its description typed in Devanagari"
use_engine m17n:mr:inscript2
open_row 2
expect_welcome "$coming_soon"
# The engine turns the keys k, l and Space into क, त and a blank.
file_contact_request "kl l"
token=$(server_token)
filed=$(curl -sf -H "Authorization: Bearer $token" "$server/api/v2/complaints?page_no=1" | jq -r '.data.complaints[].description')
[ "$filed" = "कत त" ] || fail "the request was filed with the description \"$filed\""

echo "InScript road passed"
