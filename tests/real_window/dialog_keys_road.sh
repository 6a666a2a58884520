#!/usr/bin/env bash
# A dialog has the keys, tried in a real window (Xvfb with Openbox, xdotool) in a learner's desktop
# session, with a speech-dispatcher of the road's own whose voice writes an utterance only once it
# has said it to its end (speech_file.sh).
#
#   tests/real_window/dialog_keys_road.sh BUILD_FOLDER
#
# A learner signs up, takes the Hindi course and skips the first lesson's first sub-lesson, so
# that the lesson goes on at its second, whose instruction is spoken. Back on the lesson list the
# database is made immutable (chattr +i) under the running program; Return on the lesson opens
# the welcome screen, whose saved start the file refuses: the alert "Progress cannot be saved on
# this computer…" opens over it. The alert is heard to its end before anything of the welcome
# screen. F6, Shift+F2 and a letter pressed over it reach nothing beneath: the welcome screen says
# nothing, skips nothing (no next sub-lesson, no row kept aside for it) and starts nothing. Return
# closes the alert; the welcome screen goes on with its instruction and its prompt to press Enter,
# and that Return does not start the sub-lesson. Tab onto START says the prompt again, Return starts
# the character practice. Five wrong keys open the too-many-attempts notice, heard to its end;
# Return closes it and the sub-task's instruction is heard again. Then Shift+F2 up to the next
# lesson's word practice, where k and l rolled (k down, l down, k up, l up) are each heard, in
# turn. Exits 77 (skipped) where the road cannot make a file immutable. Every wait has a limit;
# nothing waits for a fixed time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

database="$work/data/support/korumbela_database_client_release_2"
first_row="utterance say hi-IN 1. होम रो: दायाँ हाथ"
welcome="utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/"
# The first lesson's second sub-lesson: its title as the log has it, and its spoken instruction.
second_title="र और च*****************"
second_instruction="अब र और च टाइप करें."
press_enter="आगे जाने के लिए एंटर की दबाईये"
cannot_save="Progress cannot be saved on this computer: its store of lessons and progress cannot be written \
to, as when the disk is full or the file is read-only. Progress is kept apart and sent to the server at the \
next login."
notice="Too many attempts made for this task, Please take help of someone"
coming_soon="यह अभ्यास जल्द आ रहा है"
# What the character practice says when the learner has pressed nothing for its idle time.
idle_prompt="utterance say hi-IN उँगलियाँ होम रो पर रखें"

# What the screens beneath the alert would leave in the log had a key reached them: a line said or
# played, a welcome screen made (its title), a lesson opened (its route), a row kept aside, a
# shortcut's double press.
beneath='utterance say hi-IN|percent completed|utterance play|\*{17}$|^LessonTypeName\.|kept aside|Double Tap'
# Fails when the log has such a line between the two line numbers (both included).
nothing_beneath_between() {
  local found
  found=$(sed -n "$1,$2p" "$work/app.log" | grep -aE -- "$beneath" || true)
  [ -z "$found" ] || fail "$3: $(tr '\n' '|' <<<"$found")"
}
# How many times the program said the line since the line number.
times_said_since() { tail -n +"$(($1 + 1))" "$work/app.log" | grep -acxF -- "utterance say $2" || true; }

if ! can_make_immutable; then
  skip_road "a file cannot be made immutable here (not root, or no chattr +i on this file system)"
fi

start_display
start_session_bus with-keyring
start_speech_file 0.02
start_server

step "sign-up, the Hindi course"
sign_up_to_hindi_course

step "the first sub-lesson skipped: the lesson goes on at its second"
key Return
expect "$welcome" 30
expect "utterance play" 30 # the first sub-lesson's recorded instruction: its keys work
key_with_shift F2
expect "$second_title" 30
expect "utterance say" 30
key --delay 300 F4 F4
expect "$first_row" 30

step "the database immutable under the program: its alert over the welcome screen"
# In WAL mode a write goes to the -wal file first, and a checkpoint to the file itself.
[ -f "$database-wal" ] || fail "the database has no -wal file"
make_immutable "$database" "$database-wal" || fail "the database could not be made immutable"
heard_mark=$(wc -l <"$heard")
heard_from=$heard_mark
key Return
opened_at=$mark
expect "$second_title" 30
expect "The database file cannot be written" 30
expect "utterance say en-US Progress cannot be saved" 30
alert_at=$mark
expect 'utterance focus AnnouncedField /title/ShowAlertDialog/' 20
expect_heard_line "en|$cannot_save" 60
first_heard=$(tail -n +"$((heard_from + 1))" "$heard" | head -n 1)
[ "$first_heard" = "en|$cannot_save" ] || fail "heard before the alert: $first_heard"
tail -n +"$((opened_at + 1))" "$work/app.log" | grep -aqF -- "$welcome" || fail "the welcome screen was not shown"
wait_for 20 pending_at_least 1 || fail "the welcome screen's start was not kept aside"
rows_kept=$(pending_rows)

step "F6, Shift+F2 and a letter over the alert reach nothing beneath"
keys_at=$(wc -l <"$work/app.log")
press F6
press_with_shift F2
press k
# The keys reach the program in the order pressed: what they did beneath is in the log before
# anything of the Return that closes the alert.
press Return
closed_at=$mark
nothing_beneath_between "$alert_at" "$closed_at" "the screen beneath said or did something under the alert"

step "Return closes the alert: the welcome screen goes on, and that Return starts nothing"
said_and_heard "$second_instruction" 30
said_and_heard "$press_enter" 30
# No welcome screen made since the keys: neither the next sub-lesson's (a skip) nor this one's again.
! tail -n +"$((keys_at + 1))" "$work/app.log" | grep -aqE -- '\*{17}$' \
  || fail "a welcome screen was made: $(tail -n +"$((keys_at + 1))" "$work/app.log" | grep -aE -- '\*{17}$' | head -n 1)"
never_since "$keys_at" "LessonTypeName.CHARACTER_PRACTICE"
never_since "$keys_at" "utterance say hi-IN र टाइप करें"
[ "$(pending_rows)" = "$rows_kept" ] || fail "rows kept aside under the alert: $rows_kept, then $(pending_rows)"
[ "$(times_said_since "$closed_at" "hi-IN $second_instruction")" = 1 ] \
  || fail "the instruction was said $(times_said_since "$closed_at" "hi-IN $second_instruction") times after the alert"

step "Tab onto START, Return starts the character practice"
press Tab
# The prompt answers the focus, whose line may come after it.
tabbed_at=$mark
expect 'utterance focus ColorChangingButton /start/WelcomeToSubLEssonScreen/' 20
mark=$tabbed_at
said_and_heard "$press_enter" 30
press Return
expect_line "LessonTypeName.CHARACTER_PRACTICE" 20
said_and_heard "र टाइप करें" 30
expect_said "र" 30
expect_heard_line "hi|र" 30

step "five wrong keys: the too-many-attempts notice, heard to its end, closed by Return"
for _ in 1 2 3 4; do
  press k
  expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
  expect "utterance focus CharacterPractice /CharacterPractice/" 20
done
press k
fifth_at=$mark
expect "utterance say en-US $notice" 20
expect "utterance focus AnnouncedField /message/DownloadingDialog/" 20
expect_heard_line "en|$notice" 30
# Heard as it opened, not only when the idle time says it again.
[ "$(times_said_since "$fifth_at" "en-US $notice")" = 1 ] || fail "the notice was not heard to its end as it opened"
press Return
notice_closed_at=$mark
expect "utterance focus CharacterPractice /CharacterPractice/" 20
expect_said "र" 30
expect_heard_line "hi|र" 30
# Said as the notice closed, not brought back by the idle prompt seconds later.
! sed -n "$notice_closed_at,${mark}p" "$work/app.log" | grep -aqF -- "$idle_prompt" \
  || fail "the sub-task's instruction came only with the idle prompt"

step "Shift+F2 up to the next lesson's word practice"
press_with_shift F2
for title in "क त" "कत" "कतर" "क | त" "Tab"; do
  expect_line "$title*****************" 30
  said_and_heard "$coming_soon" 30 # its keys work from now on
  press_with_shift F2
done
expect_line "कत तक*****************" 30
said_and_heard "शब्द टाइप करें और एंटर दबाएँ" 30
press Return
expect_line "LessonTypeName.WORD_PRACTICE" 20
said_and_heard "कत टाइप करें" 30

step "k and l rolled: each heard, in turn"
# As press does, with each key's own press and release.
heard_mark=$(wc -l <"$heard")
mark=$(wc -l <"$work/app.log")
xdotool keydown k keydown l keyup k keyup l
expect_line "Text on screen is कत" 20
expect_said "क" 20
expect_said "त" 20
expect_heard_line "hi|क" 20
expect_heard_line "hi|त" 20

echo "dialog keys road: passed"
