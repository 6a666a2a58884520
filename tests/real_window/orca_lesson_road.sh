#!/usr/bin/env bash
# Orca beside the program on the screens that speak for themselves. The program runs in a
# learner's desktop session (a private session bus with the accessibility bus and an unlocked
# keyring) with Orca, both speaking through one speech-dispatcher of the road's own whose voice
# writes each utterance as it begins (speech_file.sh, "timed"); the program's log says what it
# asked for and when, so what else was heard is Orca's. Through the lesson list after a new start
# (Down twice), a welcome screen, a character practice (a wrong answer, right answers), a word
# practice, a test and a game, the road fails when Orca says anything but its echo of a key the
# road pressed, or when an utterance of the program is heard late (held up behind Orca's). Each
# part is checked, and the road fails at its end naming every part's faults. Orca's own log goes
# to the scratch folder, which a failing run keeps.
#
#   tests/real_window/orca_lesson_road.sh BUILD_FOLDER
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

# The voice's pace, in seconds per character: about a real voice's, so that Orca's speech holds
# up the program's queued behind it about as long as on a learner's desktop.
pace=0.06

# Keys pressed one after another, each one a press.
type_keys() {
  local k
  for k in "$@"; do press "$k"; done
}

# How soon the program's speech starts after it asked for it, even while Orca echoes a key: the
# 95th percentile of the delays over the road at most half a second, and none later than a second
# (each part is checked against the bound, the road as a whole against both).
p95_delay=0.5
worst_delay=1.0

# Fails when an utterance of the program heard since the time began later than the bound after the
# program asked for it: it waited behind another voice.
heard_on_time_since() {
  local since=$1 where=$2 start client lag text late=()
  while IFS='|' read -r start client lag text; do
    [ "$client" = program ] || continue
    awk -v a="$start" -v b="$since" 'BEGIN { exit !(a > b) }' || continue
    if awk -v lag="$lag" -v l="$worst_delay" 'BEGIN { exit !(lag > l) }'; then late+=("$lag s late: $text"); fi
  done <"$work/heard-by-client"
  [ ${#late[@]} -eq 0 ] || fail "the program was heard late $where: $(printf '"%s" ' "${late[@]}")"
}

# Besides the shared checks of a part (speech_file.sh), each part's utterances of the program on time.
section_checks=(heard_on_time_since)

# ---- the road ----

start_orca_desktop
start_server
start_log_stamps
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

step_name="sign-up and the course's first download (Orca reads the forms)"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 1
expect "utterance say hi-IN 1. " 240
stop_app
wait_for 30 quiet || fail "Orca and the program did not fall quiet"

# The window's title and the splash screen are Orca's to read as the program starts; the list is
# not, from the moment it has the focus.
start_app
expect "utterance focus QListWidget /lessons/LessonListScreen/" 60
parts_began=$(stamp_of "utterance focus QListWidget /lessons/LessonListScreen/")
begin_section "a new start: the lesson list, Down twice" self "$parts_began"
expect_spoken "1. " 30
press Down
expect_spoken "2. " 10
press Down
expect_spoken "3. " 10
press Up
expect_spoken "2. " 10
press Up
expect_spoken "1. " 10
end_section

begin_section "the first lesson's welcome screen"
press Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect "utterance play" 30 # the sub-lesson's instruction, recorded
expect "utterance say hi-IN पुढे जाण्यासाठी एंटर की दाबुया" 30
end_section

begin_section "character practice: a wrong answer, right answers, the next task"
press Return
expect "utterance play" 30 # the task's instruction, recorded
expect_said "क" 30
press j
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect "utterance focus CharacterPractice /CharacterPractice/" 30
press k
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "क" 30
press k
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "त टाईप करा" 30
expect_said "त" 30
press l
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "हा भाग पूर्ण झाला" 30
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
end_section

begin_section "word practice: the practice types' lesson skipped to it with Shift+F2"
press --delay 300 F4 F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20
expect_spoken "1. " 20
press Down
expect_spoken "2. " 10
press Return
for title in "कत" "कतर" "क | त" "Tab" "कत तक"; do
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
  expect "utterance say hi-IN हा सराव लवकरच येत आहे" 30 # its keys work from now on
  press_with_shift F2
  expect "$title*****************" 30
done
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect_said "शब्द टाईप करा आणि एंटर दाबा" 30
press Return
said_and_heard --exactly "कत टाईप करा" 30
type_keys k l Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
said_and_heard --exactly "तक टाईप करा" 30
type_keys l k Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "हा भाग पूर्ण झाला" 30
end_section

begin_section "a test: the typing test's word test"
press --delay 300 F4 F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20
expect_spoken "2. " 20
for row in "3. " "8. " "9. "; do
  press Down
  expect_spoken "$row" 10
done
press Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect_said "Word Test" 30
expect "utterance say hi-IN पुढे जाण्यासाठी एंटर की दाबुया" 30
press Return
expect "utterance focus AnswerField /answerField/" 30
said_and_heard --exactly "कत टाईप करा" 30
type_keys k l Return
said_and_heard --exactly "तक टाईप करा" 30
type_keys l k Return
expect "Character Test*****************" 30
end_section

begin_section "a game: the character input game from the games list"
press --delay 300 F10 F10
expect "utterance focus QListWidget /lessons/GameAndTestTypeLessonListScreen/" 20
press Return
expect "utterance focus GameScreen /CharacterInputGame/" 30
expect "utterance focus QPushButton /start/StartButtonForGames/CharacterInputGame/" 60
press Return
expect_said "टाईप करा क" 30
press k
expect_said "क" 20
press Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect "utterance say hi-IN" 30
end_section

read -r count p95 worst < <(speech_delays "$work/heard-by-client" "$parts_began")
echo "the program's speech started after it asked: p95 $p95 s, worst $worst s, of $count utterances"
fault=$( (speech_started_promptly "$work/heard-by-client" "$parts_began" "$p95_delay" "$worst_delay") 2>&1) \
  || problems+=("$fault")
[ ${#problems[@]} -eq 0 ] || fail "$(printf '%s\n' "${problems[@]}")"
echo "Orca lesson road passed"
