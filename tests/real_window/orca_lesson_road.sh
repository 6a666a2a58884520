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

build=$(cd "${1:?the build folder}" && pwd)

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"
# shellcheck source=speech_file.sh
source "$(dirname "$0")/speech_file.sh"

now() { date +%s.%N; }

# The voice's pace, in seconds per character: about a real voice's, so that Orca's speech holds
# up the program's queued behind it about as long as on a learner's desktop.
pace=0.06

# ---- the program's log, with the time each line was written ----

# A watcher that copies each new line of the program's log with the time it saw it, so that when
# the program asked for an utterance can be set beside when it was heard.
start_log_stamps() {
  : >>"$work/app.log"
  cat >"$work/stamp.py" <<'PY'
import os, sys, time
log, out = sys.argv[1], sys.argv[2]
road = os.getppid()
with open(log, "rb") as source, open(out, "ab", buffering=0) as stamped:
    pending = b""
    while os.getppid() == road:  # a road cut off leaves no watcher behind
        chunk = source.read()
        if not chunk:
            time.sleep(0.01)
            continue
        pending += chunk
        *lines, pending = pending.split(b"\n")
        at = b"%.6f " % time.time()
        for line in lines:
            stamped.write(at + line + b"\n")
PY
  /usr/bin/python3 "$work/stamp.py" "$work/app.log" "$work/app.stamped" &
  pids+=($!)
}

# ---- who said what ----

# Splits what was heard into the program's utterances and Orca's: a heard utterance is the
# program's when the program asked for that text (its log) before it began and no other heard
# utterance took that request; anything else is Orca's. Writes "start|program or orca|seconds
# since it was asked for|text".
split_heard() {
  python3 - "$work/app.stamped" "$heard_timed" >"$work/heard-by-client" <<'PY'
import sys
asked = []  # [time, text, taken, when that run of the program was ended]
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    at, _, rest = line.rstrip("\n").partition(" ")
    if rest.startswith("utterance say ") and rest.count(" ") >= 3:
        asked.append([float(at), rest.split(" ", 3)[3], False, float("inf")])
    elif rest.startswith("Asked to terminate"):
        # What a program that has been ended asked for and had not begun is never said: the same
        # text from the next start is not its, however late.
        for a in asked:
            a[3] = min(a[3], float(at))
# The log's watcher sees a line a moment after the program wrote it. The program's speech is
# heard in the order it asked for it: a request older than the last one heard was never said (it
# was stopped or overtaken).
seen_late, last = 0.2, 0.0
for line in open(sys.argv[2], encoding="utf-8", errors="replace"):
    start, _, text = line.rstrip("\n").split("|", 2)
    start = float(start)
    mine = [a for a in asked
            if not a[2] and a[1] == text and last < a[0] <= start + seen_late and start <= a[3] + seen_late]
    if mine:
        mine[0][2] = True
        last = mine[0][0]
        print(f"{start}|program|{max(0.0, start - last):.3f}|{text}")
    else:
        print(f"{start}|orca|0|{text}")
PY
}

# Keys pressed one after another, each one a press.
type_keys() {
  local k
  for k in "$@"; do press "$k"; done
}

# Whether Orca's utterance (lower case, without trailing stops or spaces) echoes a pressed key.
is_key_echo() {
  local said=$1 k name
  for k in "${pressed[@]}"; do
    name=${k,,}
    case "$name" in
      return) [[ "$said" == return || "$said" == enter ]] && return 0 ;;
      *) [[ "$said" == "$name" ]] && return 0 ;;
    esac
  done
  [[ "$said" == shift || "$said" == "left shift" ]] # a Shift held around a key
}

# Fails, naming what Orca said, when Orca said anything but a key echo since the time.
orca_silent_since() {
  local since=$1 where=$2 start client lag text said spoken=()
  while IFS='|' read -r start client lag text; do
    [ "$client" = orca ] || continue
    awk -v a="$start" -v b="$since" 'BEGIN { exit !(a > b) }' || continue
    said=$(printf '%s' "${text,,}" | sed 's/[ .]*$//')
    if ! is_key_echo "$said"; then spoken+=("$text"); fi
  done <"$work/heard-by-client"
  [ ${#spoken[@]} -eq 0 ] || fail "Orca spoke $where: $(printf '"%s" ' "${spoken[@]}")"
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

# Whether Orca and the voice have been quiet for a second: Orca has written nothing to its log (it
# logs every event it takes) and nothing has begun to be said for that long, and the last
# utterance is over at the voice's pace.
quiet() {
  local now last
  now=$(now)
  last=$(tail -n 1 "$heard_timed")
  awk -v now="$now" -v orca="$(date -r "$work/orca-debug.txt" +%s.%N)" -v pace="$pace" -v last="$last" 'BEGIN {
    split(last, f, "|"); ends = f[1] + length(f[3]) * pace
    exit !(now - orca > 1 && now - ends > 1) }'
}

# One part of the road: what Orca and the program were heard saying while it ran, up to Orca's
# falling quiet after it (what Orca says late still belongs to it).
problems=()
section_began=
begin_section() {
  step "$1"
  section_began=${section_began:-$(now)}
  pressed=()
}
end_section() {
  local fault
  wait_for 30 quiet || fail "Orca and the program did not fall quiet"
  split_heard
  fault=$( (orca_silent_since "$section_began" "($step_name)" && heard_on_time_since "$section_began" "($step_name)") 2>&1) \
    || { problems+=("$fault"); echo "$fault" >&2; }
  section_began=$(now)
  pressed=()
}

# ---- the road ----

start_display
start_session_bus with-keyring
use_english_locale
start_speech_file "$pace" timed
start_orca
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
list_focus="utterance focus QListWidget /lessons/LessonListScreen/"
wait_for 5 grep -aqF "$list_focus" "$work/app.stamped" || fail "the log's watcher missed a line"
section_began=$(grep -aF "$list_focus" "$work/app.stamped" | tail -n 1 | cut -d' ' -f1)
parts_began=$section_began
begin_section "a new start: the lesson list, Down twice"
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
