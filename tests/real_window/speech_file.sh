# A speech-dispatcher of the road's own whose voices (English, Hindi, Marathi) append
# "language|text" to the heard file; no sound device is needed. Sourced after window_driver.sh,
# once the session's folders are set.
#
# With a speaking time (seconds per character), the voice takes that long over an utterance and
# writes it only at its end: an utterance stopped or overtaken before then is never in the file,
# so a line there was heard in full. An utterance is said whole, not cut at its full stops and
# commas (the module's delimiters are a character the program never says).
#
# With "timed", each utterance is also written as it begins to the timed file, as "start
# time|language|text", whoever says it: a road that knows when the program asked for its
# utterances tells the program's from a screen reader's, and sees when one waited behind another.

heard="$work/heard"
heard_timed="$work/heard-timed"
heard_mark=0
# Seconds per character the voice takes over an utterance.
speaking_pace=0

start_speech_file() {
  local seconds_per_character=${1:-0} timed=${2:-}
  speaking_pace=$seconds_per_character
  local config="$XDG_CONFIG_HOME/speech-dispatcher"
  mkdir -p "$config/modules"
  : >"$heard"
  local begun=
  [ -z "$timed" ] || begun="printf '%s|%s|%s\\n' \"\$(date +%s.%N)\" \"\$1\" \"\$2\" >>'$heard_timed'"
  # Without a speaking time the line is written at once, as a screen reader's quick succession of
  # utterances needs.
  local speaking=
  [ "$seconds_per_character" = 0 ] \
    || speaking="sleep \$(awk -v n=\${#2} 'BEGIN { print n * $seconds_per_character }')"
  cat >"$work/say-to-file" <<SAY
#!/bin/sh
$begun
$speaking
printf '%s|%s\n' "\$1" "\$2" >>"$heard"
SAY
  chmod +x "$work/say-to-file"
  cat >"$config/speechd.conf" <<CONF
AddModule "heard" "sd_generic" "heard.conf"
DefaultModule heard
DefaultLanguage "en"
AudioOutputMethod "alsa"
AudioALSADevice "null"
CONF
  cat >"$config/modules/heard.conf" <<CONF
GenericExecuteSynth "$work/say-to-file \$LANGUAGE \\'\$DATA\\'"
GenericDelimiters "~"
AddVoice "en" "MALE1" "en"
AddVoice "hi" "MALE1" "hi"
AddVoice "mr" "MALE1" "mr"
GenericLanguage "en" "en" "utf-8"
GenericLanguage "hi" "hi" "utf-8"
GenericLanguage "mr" "mr" "utf-8"
CONF
  speech-dispatcher --run-single --timeout 0 --log-dir "$work" --config-dir "$config" \
    >"$work/speech-dispatcher.out" 2>&1 &
  pids+=($!)
  wait_for 20 test -S "$XDG_RUNTIME_DIR/speech-dispatcher/speechd.sock" || fail "speech-dispatcher did not start"
}

# Waits for a heard line since the heard mark that holds the text (grep flags F) or is it whole
# (xF); moves the mark past it.
heard_since_mark() {
  local flags=$1 text=$2 seconds=$3 missing=$4
  wait_for "$seconds" sh -c "tail -n +$((heard_mark + 1)) '$heard' | grep -aq$flags -- \"\$0\"" "$text" \
    || fail "$missing: $text (heard: $(tail -n +$((heard_mark + 1)) "$heard" | tr '\n' ' '))"
  local at
  at=$(tail -n +"$((heard_mark + 1))" "$heard" | grep -an$flags -- "$text" | head -n 1 | cut -d: -f1)
  heard_mark=$((heard_mark + at))
}

# Waits for a heard line holding the text, since the heard mark; moves the mark past it.
expect_heard() { heard_since_mark F "$1" "${2:-30}" "not heard"; }

# Waits for a heard line that is the language and the text alone ("hi|क"), since the heard mark: a
# letter said on its own, not the start of a longer utterance. Moves the mark past it.
expect_heard_line() { heard_since_mark xF "$1" "${2:-30}" "not heard whole"; }

# The keys pressed since a road last emptied the list: a screen reader may echo them, and a road
# that checks what it says tells such an echo from anything else.
pressed=()

# A key pressed by a learner who listens: what is heard from now on answers it.
press() {
  pressed+=("$@")
  heard_mark=$(wc -l <"$heard")
  key "$@"
}
press_with_shift() {
  pressed+=("$1")
  heard_mark=$(wc -l <"$heard")
  key_with_shift "$1"
}

# Waits for the program to say the Hindi-voiced text, then for the voice to have said it to its end:
# the keys that answer it come after it, as a learner's do. With --exactly, the program's line must
# be the text alone (expect_said), where the text is also the start of a longer instruction.
said_and_heard() {
  if [ "$1" = --exactly ]; then
    shift
    expect_said "$@"
  else
    expect "utterance say hi-IN $1" "${2:-30}"
  fi
  expect_heard "|$1" 30
}

# What a welcome screen of the course says last: press Enter to go on.
way_on="पुढे जाण्यासाठी एंटर की दाबुया"

# A test sub-lesson from its welcome screen: Enter once the welcome has been heard, then each
# answer (keys, then Enter) once its instruction has been heard. The arguments after the title and
# the screen are pairs: an instruction and the keys that answer it; with --typed first, triples: an
# instruction, the keys and the text they type, which the field holds before Enter.
take_test_sub_lesson() {
  local typed=
  if [ "$1" = --typed ]; then
    typed=1
    shift
  fi
  local title=$1 screen=$2
  shift 2
  step_name="$title"
  # A welcome screen uncovered again (a form over it closed) says its title as the focus comes
  # back: the title may come just before the focus line.
  local from=$mark
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 60
  mark=$from
  said_and_heard "$title" 60
  said_and_heard "$way_on"
  press Return
  expect "utterance focus AnswerField /answerField/qt_scrollarea_viewport/$screen/" 30
  local k
  while [ $# -gt 0 ]; do
    said_and_heard "$1"
    for k in $2; do press "$k"; done
    if [ -n "$typed" ]; then
      expect_line "Text on screen is $3" 20
      shift
    fi
    press Return
    shift 2
  done
}

# The first test of the sample course, its six editing and navigation sub-lessons, each answered
# right, from the first one's welcome screen.
take_editing_and_navigation_tests() {
  take_test_sub_lesson "Character Editing Test" CharacterEditingTest "शेवटचा त खोडा" BackSpace
  take_test_sub_lesson "Line Editing Test" LineEditingTest "दुसऱ्या ओळीतील शेवटचा त खोडा" BackSpace
  take_test_sub_lesson "Character Navigation Test" CharacterNavigationTest "कर्सर त नंतर आणा" "Right Right"
  take_test_sub_lesson "Line Navigation Test" LineNavigationTest "कर्सर दुसऱ्या ओळीवर आणा" Down
  take_test_sub_lesson "Word Editing Test" WordEditingTest "शेवटचा त खोडा" BackSpace
  take_test_sub_lesson "Word Navigation Test" WordNavigationTest "कर्सर दुसऱ्या शब्दावर आणा" "Right Right Right"
}

# ---- how soon the program's speech starts ----
# A road that tells the program's utterances in the timed file from the others' writes one line per
# heard utterance, "start|program or other|seconds from the program's asking to the start|text",
# and judges the program's delays by their 95th percentile and their worst.

# Prints "count p95 worst" of the program's delays (seconds) in the file, of the utterances that
# started after the time (epoch seconds; all without one): the 95th percentile by nearest rank;
# "0 0 0" when the program was heard saying nothing.
speech_delays() {
  local file=$1 since=${2:-0}
  awk -F'|' -v since="$since" '$2 == "program" && $1 > since { print $3 }' "$file" | sort -g \
    | awk '{ d[NR] = $1 }
      END {
        if (NR == 0) { print "0 0 0"; exit }
        rank = int(0.95 * NR); if (rank < 0.95 * NR) rank++
        printf "%d %.2f %.2f\n", NR, d[rank], d[NR]
      }'
}

# Fails when the program's speech started late: the p95 of its delays in the file (since the time)
# above the limit, or the worst above its bound (seconds); the failure names the late utterances.
speech_started_promptly() {
  local file=$1 since=$2 p95_limit=$3 worst_limit=$4 count p95 worst
  read -r count p95 worst < <(speech_delays "$file" "$since")
  awk -v p="$p95" -v w="$worst" -v pl="$p95_limit" -v wl="$worst_limit" 'BEGIN { exit !(p <= pl && w <= wl) }' \
    && return 0
  local late
  late=$(awk -F'|' -v since="$since" -v l="$p95_limit" '$2 == "program" && $1 > since && $3 > l { printf "\"%s\" %s s; ", $4, $3 }' "$file")
  fail "the program's speech started late: p95 $p95 s (at most $p95_limit), worst $worst s (at most $worst_limit) of $count utterances; later than $p95_limit s: $late"
}

# ---- two voices: the program's and a screen reader's ----
# With the timed file and a watcher of the program's log (start_log_stamps), a road tells the
# program's utterances from a screen reader's (two_voices.py) and judges each part of its way: on a
# screen that speaks for itself the screen reader says nothing but its echo of a key pressed; on
# every screen no role without a name and no line from both voices; the titles, messages and
# choices that a part names are heard once. A part's faults are kept and the road names them all at
# its end (parts_passed).

two_voices=$(dirname "${BASH_SOURCE[0]}")/two_voices.py

now() { date +%s.%N; }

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

# Who said what so far, into heard-by-client ("start|program or orca|delay|text").
split_heard() {
  /usr/bin/python3 "$two_voices" split "$work/app.stamped" "$heard_timed" >"$work/heard-by-client"
}

# When the watcher saw the last log line holding the text (epoch seconds); with --first, the first
# (a line that comes again later, as a focus does, marks where it came first).
stamp_of() {
  local which=(tail -n 1)
  if [ "$1" = --first ]; then
    which=(head -n 1)
    shift
  fi
  wait_for 5 grep -aqF -- "$1" "$work/app.stamped" || fail "the log's watcher missed a line: $1"
  grep -aF -- "$1" "$work/app.stamped" | "${which[@]}" | cut -d' ' -f1
}

# Whether the screen reader and the voice have been quiet for a second: the screen reader has
# written nothing to its log (Orca logs every event it takes) and nothing has begun to be said for
# that long, and the last utterance is over at the voice's pace.
quiet() {
  local now last
  now=$(now)
  last=$(tail -n 1 "$heard_timed")
  awk -v now="$now" -v orca="$(date -r "$work/orca-debug.txt" +%s.%N)" -v pace="$speaking_pace" -v last="$last" 'BEGIN {
    split(last, f, "|"); ends = f[1] + length(f[3]) * pace
    exit !(now - orca > 1 && now - ends > 1) }'
}

# As a learner who listens before the next key: once the screen reader has taken the key pressed
# at the time (its log is newer; a key it does not log is waited for a moment only), until both
# voices have been quiet for a second.
listen() {
  local since=${1:-$(now)}
  wait_for 1 sh -c "[ \"\$(date -r '$work/orca-debug.txt' +%s.%N)\" \\> '$since' ]" || true
  wait_for 30 quiet || fail "the screen reader and the program did not fall quiet"
}

# A key pressed, then listened to.
press_listening() {
  local at
  at=$(now)
  press "$@"
  listen "$at"
}

# A text typed by a learner who listens: a screen reader may echo each of its characters.
press_text() {
  local at
  at=$(now)
  heard_mark=$(wc -l <"$heard")
  type_text "$1"
  listen "$at"
}

# The key pressed until the focus reaches the control of that object name (or one inside it), then
# listened to: what a screen reader says of the controls passed on the way may be cut short.
focus_by_ear() {
  local name=$1 with=${2:-Tab} at
  at=$(now)
  pressed+=("$with")
  move_focus_to "$name" "$with"
  listen "$at"
}

# A learner's desktop with Orca reading: the display, the session bus with an unlocked keyring, an
# English locale, the road's voice noting when each utterance began, and Orca on it.
start_orca_desktop() {
  start_display
  start_session_bus with-keyring
  use_english_locale
  start_speech_file "$pace" timed
  start_orca
}

# The More Options menu's entry that many Downs below its first, from the lesson list, by ear: a screen
# reader says the button (the window driver's open_menu_entry waits for the program to say it).
open_menu_entry_by_ear() {
  focus_by_ear moreOptions shift+Tab
  press Return
  expect "utterance popup QMenu /moreOptionsMenu/" 10
  local i
  for ((i = 0; i < $1; i++)); do press Down; done
  press Return
}

# Edit Profile from the More Options menu, by ear: its heading heard once.
open_edit_profile_by_ear() {
  open_menu_entry_by_ear 8
  expect "utterance focus AnnouncedField /heading/EditProfileScreen/" 30
  listen
  hear_once "Edit Profile Screen"
}

# A part of the road: "self" on a screen that speaks for itself, "read" on one that the screen
# reader reads. What was heard from its beginning (now, or the time given) up to the voices'
# falling quiet after it belongs to it. The texts given to hear_once are heard exactly once in it.
problems=()
section_began=
section_kind=self
section_once=()
# Checks of a road's own, each run with the part's beginning at its end.
section_checks=()
# The key that ended the part before: the screen reader's echo of it may come after the next part
# began.
section_last_key=
begin_section() {
  step "$1"
  section_kind=${2:-self}
  section_began=${3:-$(now)}
  section_once=()
  # The keys pressed since the last part ended stay noted: a screen reader behind on a busy machine
  # echoes them in this one.
}
hear_once() { section_once+=("$@"); }
# Ends the part once both voices have been quiet for a second, or at the time given (where the next
# part begins on a line of the program's log).
end_section() {
  local until=${1:-} fault options=() text key check
  [ -n "$until" ] || wait_for 30 quiet || fail "the screen reader and the program did not fall quiet"
  split_heard
  for key in "${pressed[@]}"; do options+=("--key=$key"); done
  for text in "${section_once[@]}"; do options+=("--once=$text"); done
  until=${until:-$(now)}
  fault=$(/usr/bin/python3 "$two_voices" judge "$work/heard-by-client" "$section_began" "$until" "$section_kind" \
    "${options[@]}") || { problems+=("($step_name) ${fault//$'\n'/; }"); echo "($step_name) $fault" >&2; }
  for check in "${section_checks[@]}"; do
    fault=$( ("$check" "$section_began" "($step_name)") 2>&1) || { problems+=("$fault"); echo "$fault" >&2; }
  done
  section_began=$until
  section_last_key=
  [ ${#pressed[@]} -eq 0 ] || section_last_key=${pressed[${#pressed[@]}-1]}
  pressed=(${section_last_key:+"$section_last_key"})
  section_once=()
}

# A check of a part (section_checks): fails when the program's speech cut off the screen reader's
# since the time (two_voices.py cut): on a screen that a screen reader reads the program speaks in
# its turn. The program's utterances that match the road's speaks_for_itself (a regular
# expression) are of a screen that speaks for itself, which speaks first.
speaks_for_itself=
nothing_cut_by_the_program() {
  local since=$1 where=$2 fault key keys=()
  split_heard
  for key in "${pressed[@]}"; do keys+=("--key=$key"); done
  fault=$(/usr/bin/python3 "$two_voices" cut "$work/heard-by-client" "$heard" "$since" "$(now)" \
    ${speaks_for_itself:+"--speaks-for-itself=$speaks_for_itself"} "${keys[@]}") || fail "$where ${fault//$'\n'/; }"
}

# Fails naming every part's faults.
parts_passed() {
  [ ${#problems[@]} -eq 0 ] || fail "$(printf '%s\n' "${problems[@]}")"
}

# ---- the recordings: a sound server of the road's own ----
# The program plays its recordings to it: a road that listens to them as well as to the voice hears
# when two sounds sounded at once.

# A PulseAudio of the road's own with one null sink, the program's only output, and a watcher that
# writes "time streams" to the streams file each time the number of the sink's streams changes.
start_sound_server() {
  mkdir -p "$work/pulse/runtime"
  cat >"$work/pulse/server.pa" <<PA
load-module module-null-sink sink_name=road format=s16le rate=44100 channels=2
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
set-default-sink road
PA
  HOME="$work/pulse" XDG_RUNTIME_DIR="$work/pulse/runtime" PULSE_RUNTIME_PATH="$work/pulse/runtime" \
    pulseaudio -n -F "$work/pulse/server.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no --realtime=no \
    >"$work/pulse.log" 2>&1 &
  pids+=($!)
  export PULSE_SERVER="unix:$work/pulse/native"
  wait_for 20 pactl info >/dev/null 2>&1 || fail "PulseAudio did not start"
  : >"$work/streams"
  (
    last=
    while :; do
      n=$(pactl list short sink-inputs 2>/dev/null | wc -l)
      if [ "$n" != "$last" ]; then
        echo "$(date +%s.%N) $n" >>"$work/streams"
        last=$n
      fi
      sleep 0.02
    done
  ) &
  pids+=($!)
}

# Fails when, since the time (epoch seconds), two sounds were heard at once: two of the sink's
# streams, or one while the voice said an utterance it said whole (from its start, for as long as
# the voice takes over it). A stream leaves the sink a moment after the program has its sound ended,
# and the watcher polls under load: an overlap under a second is that (0.3-0.6 s seen), the faults
# it looks for last seconds.
one_sound_at_a_time_since() {
  python3 - "$1" "$work/streams" "$heard_timed" "$heard" "$speaking_pace" <<'PY' || fail "two sounds at once"
import sys
since, streams_file, timed_file, heard_file, pace = sys.argv[1:]
since, pace = float(since), float(pace)
changes = [(float(t), int(n)) for t, n in (line.split() for line in open(streams_file) if line.strip())]
whole = [line.rstrip("\n").split("|", 1)[1] for line in open(heard_file, encoding="utf-8") if "|" in line]
spoken = []
for line in open(timed_file, encoding="utf-8"):
    start, language, text = line.rstrip("\n").split("|", 2)
    if float(start) >= since and text in whole:
        whole.remove(text)
        spoken.append((float(start), float(start) + pace * len(text), text))
faults = []
for (t, n), nxt in zip(changes, changes[1:] + [(float("inf"), 0)]):
    if nxt[0] < since:
        continue
    if n >= 2 and nxt[0] - t > 1.0:
        faults.append("%d recordings at once for %.2f s from %.2f" % (n, nxt[0] - t, t - since))
    if n >= 1:
        for start, end, text in spoken:
            overlap = min(end, nxt[0]) - max(start, t)
            if overlap > 1.0:
                faults.append("\"%s\" spoken over a recording for %.2f s" % (text, overlap))
for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
PY
}

# The seconds the latest stream on the sink has lasted so far (or lasted, once it ended).
latest_stream_seconds() {
  python3 - "$work/streams" <<'PY'
import sys, time
changes = [(float(t), int(n)) for t, n in (line.split() for line in open(sys.argv[1]) if line.strip())]
begun = ended = None
for (t, n), (t0, n0) in zip(changes[1:], changes):
    if n > n0:
        begun, ended = t, None
    elif n < n0 and begun is not None:
        ended = t
print("%.2f" % ((ended or time.time()) - begun) if begun else "0")
PY
}

# The length of a WAV file the program downloaded, in seconds.
recording_seconds() {
  local file
  file=$(find "$work/data" -name "$1" | head -n 1)
  [ -n "$file" ] || fail "no recording $1"
  python3 -c 'import sys, wave; w = wave.open(sys.argv[1]); print("%.2f" % (w.getnframes() / w.getframerate()))' "$file"
}

# The start (epoch seconds) of every stream the sink got since the time, one a line.
streams_begun_since() {
  awk -v since="$1" 'NR > 1 && $2 > last && $1 > since { print $1 } { last = $2 }' "$work/streams"
}

recording_begun_since() { [ -n "$(streams_begun_since "$1")" ]; }

# A recording began on the sink since the time, and none plays now.
sink_quiet_after_one_since() {
  recording_begun_since "$1" && [ "$(tail -n 1 "$work/streams" | cut -d' ' -f2)" = 0 ]
}

# Fails when the voice began an utterance or the sink a stream between the two times; the failure
# names the span as the third argument says.
nothing_began_between() {
  local from=$1 to=$2 span=$3 said streams
  said=$(awk -F'|' -v from="$from" -v to="$to" '$1 > from && $1 < to { printf "\"%s\" ", $3 }' "$heard_timed")
  streams=$(streams_begun_since "$from" | awk -v to="$to" '$1 < to' | wc -l)
  [ -z "$said" ] && [ "$streams" -eq 0 ] \
    || fail "$span: said ${said:-nothing}, $streams recordings begun"
}
