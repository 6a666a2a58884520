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

start_speech_file() {
  local seconds_per_character=${1:-0} timed=${2:-}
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

# Waits for a heard line holding the text, since the heard mark; moves the mark past it.
expect_heard() {
  local text=$1 seconds=${2:-30}
  wait_for "$seconds" sh -c "tail -n +$((heard_mark + 1)) '$heard' | grep -aqF -- \"\$0\"" "$text" \
    || fail "not heard: $text (heard: $(tail -n +$((heard_mark + 1)) "$heard" | tr '\n' ' '))"
  local at
  at=$(tail -n +"$((heard_mark + 1))" "$heard" | grep -anF -- "$text" | head -n 1 | cut -d: -f1)
  heard_mark=$((heard_mark + at))
}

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
