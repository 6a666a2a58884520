#!/usr/bin/env bash
# Lessons tried by keys in a real window, as a learner who interrupts them: the program under Xvfb
# and Openbox in a learner's desktop session (a session bus with accessibility on, IBus and an
# unlocked keyring), against the local content server with the Hindi sample course, two of whose
# recordings cannot be decoded: the games' clock and the first task's instruction.
#
#   tests/real_window/lesson_roads.sh BUILD_FOLDER
#
# The roads: in a character practice whose first instruction recording cannot be decoded, that
# instruction spoken instead, F6 during it (heard again, then the sub-task's instruction), a right
# answer; F1 during the next task's instruction, the help keys left with Escape, Control once the
# keys are back (a key the lesson does not judge), the sub-task's instruction and a right answer; in the next sub-lesson F1 during its first instruction, the help
# keys left with F4 twice 0.8 s apart, a right answer, Shift+F2 once the success has been said; the
# next lesson's sub-lessons skipped with Shift+F2 up to the list navigation practice: F6 during its
# task's instruction, after which its first sub-task still runs by itself; F10 twice to the games
# list and the input game, whose clock cannot be decoded: each step waits for its answer (none runs
# out of time) and the result is "Good Score"; F4 twice to the lessons and the list navigation
# practice again: F1 during the task's instruction, Escape, its first sub-task by itself, the
# second answered. Every wait ends on the line it waits for, with a limit; nothing waits for a
# fixed time. Prints how long each step began after the start.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"

# A welcome screen that has begun its sequence (the progress, or the instruction of a lesson's
# first sub-lesson), so its keys work: a learner who knows the lesson need not wait for the rest.
expect_welcome() {
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
  expect "$1" 30
}

# A right answer: the picture, and an appreciation in either order (the course has two, one of them
# recorded; its text and its recording are each drawn at random).
expect_right() {
  local from=$mark
  expect_one_of 30 "hindi/messages/audios/instructions/appreciation_hi.wav" "utterance say hi-IN शाबाश!" \
    "utterance say hi-IN बहुत बढ़िया!"
  local appreciated=$mark
  mark=$from
  expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
  [ "$mark" -gt "$appreciated" ] || mark=$appreciated
}

# The help keys opened with F1: their screen has the focus and reads its first entry.
expect_help_keys() {
  expect "utterance focus QListWidget /KeyStrokesScreen/" 20
  expect "utterance say" 20
}

start_display
start_session_bus with-keyring
start_ibus
start_server --damage-recording clock_hi.wav --damage-recording t_hi_2201.wav

step "sign-up, the Hindi course"
sign_up_to_hindi_course

step "character practice: its undecodable first instruction spoken, F6 during it"
key Return
expect_welcome "utterance play" # the sub-lesson's instruction
key Return
expect "utterance play" 20
expect "could not read the sound" 20
expect_said "क टाइप करें" 20
key F6
expect_said "क टाइप करें" 20 # again: the recording still cannot be read, so it is spoken
expect_said "क" 30
key k
expect_right

step "character practice: F1 during the next task's instruction, Escape, Control once the keys are back"
expect_said "क" 30
key k
expect_right
expect_said "त टाइप करें" 30
key F1
expect_help_keys
key Escape
expect "Keys back after the help keys" 20
key Control_L # judges nothing: the instructions still come 2 s after the return
control_at=$mark
expect_said "त" 30
never_since "$control_at" "utterance say hi-IN उँगलियाँ होम रो पर रखें" # not rescued by the idle prompt
key l
expect_right
expect_said "यह भाग पूरा हुआ" 30

step "next character practice: F1 during its first instruction, F4 twice 0.8 s apart"
expect_welcome "percent completed"
key Return
expect_said "र टाइप करें" 30
key F1
expect_help_keys
key --delay 800 F4 F4
expect "Keys back after the help keys" 20
expect_said "र" 30
key j
expect_right

step "the rest of the sub-lesson skipped with Shift+F2 once the success has been said"
expect_said "च टाइप करें" 30
key_with_shift F2
expect "क त*****************" 30

step "the next lesson: skipped with Shift+F2 up to its list navigation practice"
for title in "कत" "कतर" "क | त" "Tab"; do
  expect_welcome "utterance say hi-IN यह अभ्यास जल्द आ रहा है"
  key_with_shift F2
  expect "$title*****************" 30
done

step "list navigation practice: F6 during the task's instruction"
expect_welcome "utterance say hi-IN यह अभ्यास जल्द आ रहा है"
key Return
expect_said "Tab" 30
key F6
expect_said "Tab" 20 # the task's instruction again
expect_said "Tab" 30 # the sub-task's
expect "Keyboard not available because this task is in auto mode" 20
expect_said "बहुत अच्छे" 30
expect_said "DownArrow" 30

step "the input game from the list navigation practice, its clock undecodable"
key --delay 300 F10 F10
expect "utterance focus QListWidget /lessons/GameAndTestTypeLessonListScreen/" 20
key Return
expect "utterance focus GameScreen /CharacterInputGame/" 30
expect "utterance focus QPushButton /start/StartButtonForGames/CharacterInputGame/" 60
game_from=$mark
key Return
expect_said "टाइप करें क" 30
expect "exception occurred while playing clock audio" 20
key k
expect_said "क" 20
key Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "टाइप करें त" 30
key l
expect_said "त" 20
key Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect "utterance say en-US Test Score : Good Score" 30
never_since "$game_from" "after completion of clock audio" # no step ran out of time

step "list navigation practice again: F1 during the task's instruction, Escape"
expect "utterance say hi-IN" 30 # the result's message
key --delay 300 F4 F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20
expect_spoken "1. " 20
key Down
expect "utterance say hi-IN 2. अभ्यास के प्रकार" 20
key Return
expect "Tab*****************" 30
expect_welcome "utterance say hi-IN यह अभ्यास जल्द आ रहा है"
key Return
expect_said "Tab" 30
key F1
expect_help_keys
key Escape
expect "Keys back after the help keys" 20
expect_said "Tab" 30
expect "Keyboard not available because this task is in auto mode" 20
expect_said "बहुत अच्छे" 30
expect_said "DownArrow" 30
key Down
expect_right
expect_said "यह भाग पूरा हुआ" 30

echo "lesson roads passed"
