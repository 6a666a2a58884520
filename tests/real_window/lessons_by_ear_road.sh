#!/usr/bin/env bash
# Two lesson behaviours tried by ear in a real window: the program under Xvfb and Openbox in a
# learner's desktop session, against the local content server with the English course of Marathi
# instructions (a copy whose word test spells a recorded letter), speaking through a
# speech-dispatcher of the road's own whose voice takes a voice's time per character and notes when
# each utterance began, and playing its recordings into a PulseAudio null sink of the road's own
# whose streams a watcher notes as they come and go.
#
#   tests/real_window/lessons_by_ear_road.sh BUILD_FOLDER
#
# The roads: in the first character practice, a wrong key, and while its warning is said another
# program's window (xmessage) takes the keyboard for two seconds; then a second wrong key, whose
# position guidance is due after the warning, and the other window keeps the keyboard until the
# program has gone quiet for it and a second more. Each time nothing begins while the other window
# has the keyboard, and once the program's window has it again the task's recorded instruction is
# heard in full within a few seconds, not the idle prompt. In the typing test's word test, F7
# spells the word "jak" (the word, then "j" from its recording, "a" and "k" spoken) and Enter
# answers it while "j" plays; the next word is answered with F7 and Enter at once: the answer's
# success recording cuts the spelling, no letter of it comes after, and never two sounds at once.
# The course is served from a copy whose word test asks for "jak" with a success recording, and
# whose letter "j" has a recording long enough for an overlap to show.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

pace=0.05
task_instruction=t_en_mr_3201.wav
letter=c_en_mr_3503.wav
success=success_en_mr.wav
idle_prompt="घरच्या ओळीवर बोटे ठेवा"

# The course copy: the word test's first word "jak", answered with a success recording; the media
# copy: that recording (2 s) and a longer recording of "j" (3 s), tones written with Python's wave.
serve_course_copy() {
  cp -r "$(dirname "$0")/../fixtures/sample_course" "$work/course"
  mkdir -p "$work/media"
  cp "$build"/sample_media/*.zip "$work/media/"
  python3 - "$work/course/EN_MR/lessons.json" "$work/media/EN_MR.zip" "$letter" "$success" <<'PY'
import io, json, math, struct, sys, wave, zipfile
lessons_file, archive, letter, success = sys.argv[1:]
course = json.load(open(lessons_file, encoding="utf-8"))
word_test = next(s for l in course["lessons"] if l["number"] == 9 for s in l["sub_lessons"] if s["title"] == "Word Test")
first = word_test["tasks"][0]["sub_tasks"][0]
first.update(expected_input="jak", instruction="jak टाईप करा")
for sub_task in word_test["tasks"][0]["sub_tasks"]:
    sub_task["info_success_audio"] = success
json.dump(course, open(lessons_file, "w", encoding="utf-8"), ensure_ascii=False, indent=2)

def tone(seconds, hertz):
    out = io.BytesIO()
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(b"".join(struct.pack("<h", int(3000 * math.sin(2 * math.pi * hertz * i / 22050)))
                               for i in range(int(seconds * 22050))))
    return out.getvalue()

root = "english_typing_marathi_instructions/"
replaced = {root + "characters/audios/translated/" + letter: tone(3.0, 440),
            root + "sub_tasks/audios/info_success/" + success: tone(2.0, 660)}
with zipfile.ZipFile(archive) as old:
    entries = [(info.filename, old.read(info)) for info in old.infolist()]
with zipfile.ZipFile(archive, "w") as new:
    for name, data in entries:
        if name not in replaced:
            new.writestr(name, data)
    for name, data in replaced.items():
        new.writestr(name, data)
PY
  start_server --course "$work/course" --media "$work/media"
}

# Fails when one of the letters was said by the voice, since the timed file's line timed_mark,
# after the time: a spelling that went on under the answer's success.
nothing_of_the_spelling_after() {
  local at=$1 late
  shift
  late=$(tail -n +"$((timed_mark + 1))" "$heard_timed" | awk -F'|' -v t="$at" -v letters=" $* " \
    '$1 > t && index(letters, " " $3 " ") { printf "%s ", $3 }')
  [ -z "$late" ] || fail "the spelling went on after the success: $late"
}

# A wrong key, and as its warning is said another program's window takes the keyboard: for two
# seconds, or (past-the-warning) until the program has gone quiet for it and a second more. From
# half a second after it took the keyboard (a sound begun just before may still start) until the
# program's window has it again, nothing begins.
wrong_key_and_away() {
  key j
  expect "utterance say hi-IN चुकले, पुन्हा प्रयत्न करा" 20
  activate_window "$other_window"
  away=$(now)
  if [ "${1:-}" = past-the-warning ]; then
    expect "Another window has the keyboard" 20
    sleep 1
  else
    sleep 2 # the learner is in the other program this long
  fi
  back=$(now)
  activate_window "$app_window"
  nothing_began_between "$(awk -v t="$away" 'BEGIN { printf "%.3f", t + 0.5 }')" "$back" \
    "while another window had the keyboard"
}

# Back in the window: the task's recorded instruction begins within 5 s of the return and plays to
# its end, the idle prompt is not said, and one sound at a time from the other window on.
the_task_heard_on_the_return() {
  expect "$task_instruction" 20
  local returned=$mark begun length lasted
  wait_for 20 recording_begun_since "$back" || fail "no recording began after the return"
  begun=$(streams_begun_since "$back" | head -n 1)
  awk -v b="$begun" -v r="$back" 'BEGIN { exit !(b - r <= 5) }' \
    || fail "the task's instruction began $(awk -v b="$begun" -v r="$back" 'BEGIN { print b - r }') s after the return"
  wait_for 20 sink_quiet_after_one_since "$back" || fail "the task's instruction did not end"
  length=$(recording_seconds "$task_instruction")
  lasted=$(latest_stream_seconds)
  awk -v l="$lasted" -v n="$length" 'BEGIN { exit !(l >= n - 0.3) }' \
    || fail "the task's instruction played $lasted s of its $length s"
  never_since "$returned" "utterance say hi-IN $idle_prompt"
  one_sound_at_a_time_since "$away"
}

start_display
start_other_window
start_session_bus with-keyring
start_ibus
start_sound_server
start_speech_file "$pace" timed
serve_course_copy
start_log_stamps

step "sign-up, the English course of Marathi instructions"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 3
expect "utterance say hi-IN 1. " 240

step "character practice: a wrong key, another window during its warning"
key Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
said_and_heard "$way_on" 30
key Return
expect "$task_instruction" 30
said_and_heard --exactly "k" 30
wrong_key_and_away
the_task_heard_on_the_return

step "character practice: a second wrong key (position guidance due), another window past its warning"
wrong_key_and_away past-the-warning
the_task_heard_on_the_return

step "the word test: F7 spells the word, Enter while its recorded letter plays"
key --delay 300 F4 F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20
expect_spoken "1. " 20
open_lesson 9
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
said_and_heard "$way_on" 30
key Return
expect "utterance focus AnswerField /answerField/qt_scrollarea_viewport/WordTest/" 30
said_and_heard --exactly "jak टाईप करा" 30
key j a k
expect_line "Text on screen is jak" 20
expect_heard "en|k" 20 # each key typed is said: the last one's
spelt=$(now)
timed_mark=$(wc -l <"$heard_timed")
key F7
expect "speak speak j" 20
expect "$letter" 20
wait_for 10 recording_begun_since "$spelt" || fail "the letter's recording did not begin"
key Return
expect "$success" 20
answered=$(stamp_of "$success")
said_and_heard --exactly "lad टाईप करा" 30
# The spelling heard up to its recorded letter, and nothing of it after the success began.
tail -n +"$((timed_mark + 1))" "$heard_timed" | grep -aqF "|en|jak" || fail "the spelling's word was not said"
grep -aqxF "en|jak" "$heard" || fail "the spelling's word was not heard in full"
nothing_of_the_spelling_after "$answered" a k
one_sound_at_a_time_since "$spelt"

step "the word test: F7 and Enter at once, the success cuts the spelling's word"
key l a d
expect_line "Text on screen is lad" 20
expect_heard "en|d" 20
spelt=$(now)
timed_mark=$(wc -l <"$heard_timed")
key --delay 100 F7 Return
expect "$success" 20
answered=$(stamp_of "$success")
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30 # the character test's
said_and_heard "$way_on" 30
nothing_of_the_spelling_after "$answered" l a d
one_sound_at_a_time_since "$spelt"

echo "lessons by ear passed"
