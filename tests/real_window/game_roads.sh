#!/usr/bin/env bash
# The games tried by keys in a real window, and listened to: the program under Xvfb and Openbox in a
# learner's desktop session, against the local content server with the Hindi sample course (its
# games' clock served undecodable, so no step runs out of time), speaking through a speech-dispatcher
# of the road's own whose voice takes a voice's time per character and notes when each utterance
# began, and playing its recordings into a PulseAudio null sink of the road's own whose streams a
# watcher notes as they come and go.
#
#   tests/real_window/game_roads.sh BUILD_FOLDER
#
# The roads, in the input game opened from the lesson list: F6 and F1 during its recorded
# instruction (nothing cut: the recording plays to its end, then the prompt); a lone Shift during
# the spoken "press Enter" prompt (heard to its end, and nothing more); F5 during a step (the
# instruction again, then the prompt, one after the other); F10 during the instruction and F4
# twice on the games list (the instruction again alone, then the prompt); the two steps answered
# and the result heard; Tab and Escape there, each answered by the score. Then the falling game:
# F5 during a step, and its spoken instruction and prompt one after the other. Throughout, never
# two sounds at once: two streams on the sink, or a stream while the voice speaks. Every wait ends
# on the line it waits for, with a limit.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

instruction=gi_hi_29000.wav
prompt="आगे जाने के लिए एंटर की दबाईये"
pace=0.05

start_display
start_session_bus with-keyring
start_ibus
start_sound_server
start_speech_file "$pace" timed
start_server --damage-recording clock_hi.wav

step "sign-up, the Hindi course"
sign_up_to_hindi_course

step "the input game from the lesson list"
open_lesson 10
opened=$mark
expect "utterance focus GameScreen /CharacterInputGame/" 30
mark=$opened # the instruction may begin before the screen has the focus
expect "utterance play" 20
[[ "$(sed -n "${mark}p" "$work/app.log")" == *"$instruction" ]] || fail "the game did not begin with its instruction"

step "F6 and F1 during the recorded instruction: nothing is cut"
from=$mark
since=$(now)
key F6
key F1
said_and_heard "$prompt" 30
never_since "$from" "utterance play" # the instruction is not played again
length=$(recording_seconds "$instruction")
lasted=$(latest_stream_seconds)
awk -v l="$lasted" -v n="$length" 'BEGIN { exit !(l >= n - 0.3) }' \
  || fail "the instruction played $lasted s of its $length s"
one_sound_at_a_time_since "$since"

step "a lone Shift during the spoken prompt at START: heard to its end"
timed_mark=$(wc -l <"$heard_timed")
key F5 # the instructions again, and the prompt after them
expect "$instruction" 20
expect "utterance say hi-IN $prompt" 30
wait_for 10 sh -c "tail -n +$((timed_mark + 1)) '$heard_timed' | grep -aqF \"|\$0\"" "$prompt" \
  || fail "the voice did not begin the prompt"
heard_mark=$(wc -l <"$heard")
shift_at=$(wc -l <"$work/app.log")
key Shift_L
expect_heard "|$prompt" 30
key Return # the game starts: nothing else was said between
never_since "$shift_at" "utterance say hi-IN $prompt"

step "F5 during a step: the instruction again, then the prompt, one after the other"
said_and_heard "टाइप करें क"
since=$(now)
key F5
expect "$instruction" 20
said_and_heard "$prompt" 30
one_sound_at_a_time_since "$since"

step "F10 during the instruction, F4 twice on the games list: the instruction again alone, then the prompt"
key F5
expect "$instruction" 20
since=$(now)
key F10
expect "utterance focus QListWidget /lessons/GameAndTestTypeLessonListScreen/" 20
sleep 1.5 # the games list takes its keys a second after it opens
key --delay 300 F4 F4
expect "$instruction" 20
said_and_heard "$prompt" 30
one_sound_at_a_time_since "$since"

step "the two steps answered, the result"
key Return
said_and_heard "टाइप करें क"
key k
expect_said "क" 20
key Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
said_and_heard "टाइप करें त"
key l
expect_said "त" 20
key Return
expect "utterance say en-US Test Score : Good Score" 30

step "Tab and Escape once the result has been heard: the score again, each heard"
said_and_heard "बहुत बढ़िया!" # the message, said for want of its recording
for answered in Tab Escape; do
  press "$answered"
  expect "utterance say en-US Test Score : Good Score" 20
  expect_heard "|Test Score : Good Score" 30
done

step "the falling game: F5 during a step, its spoken instruction and the prompt one after the other"
key --delay 300 F4 F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20
expect_spoken "10. " 20 # the list is back on the game's row
open_lesson 11
opened=$mark
expect "utterance focus GameScreen /CharacterFallingGame/" 30
mark=$opened
said_and_heard "निर्देश सुनें और एंटर दबाएँ"
said_and_heard "$prompt"
key Return
said_and_heard "टाइप करें क"
since=$(now)
key F5
said_and_heard "निर्देश सुनें और एंटर दबाएँ"
said_and_heard "$prompt"
one_sound_at_a_time_since "$since"

echo "game roads passed"
