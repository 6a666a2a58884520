#!/usr/bin/env bash
# The road steps that read the program's log and the voice's file, against files written here (no
# display needed): where each wait leaves its mark, what it refuses, and what its failure says.
#
#   tests/real_window/road_steps_test.sh
set -euo pipefail

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"
# shellcheck source=speech_file.sh
source "$(dirname "$0")/speech_file.sh"

# The files are written before the steps run: each wait looks once, and one that is to fail fails at
# once.
patience=0
# The keys reach no window here: they are noted.
sent=()
key() {
  mark=$(wc -l <"$work/app.log")
  sent+=("$@")
}

printf '%s\n' "start" "utterance say hi-IN क टाइप करें" "utterance say hi-IN कत तक टाईप करा" "other" \
  "utterance say hi-IN क" "utterance say hi-IN तक टाईप करा" "utterance say hi-IN बहुत बढ़िया!" >"$work/app.log"
printf '%s\n' "hi|क टाइप करें" "hi|कत तक टाईप करा" "hi|तक टाईप करा" "hi|क" >"$heard"

failures=0
# Runs the step from the marks given, in a shell of its own (a failing step exits), and compares
# "status mark heard_mark" and, for a failure, the start of its message.
check() {
  local name=$1 from=$2 heard_from=$3 want=$4 want_said=$5
  shift 5
  local got said
  got=$( (mark=$from heard_mark=$heard_from; "$@" >/dev/null; echo "0 $mark $heard_mark") 2>"$work/said" || echo "1")
  said=$(head -n 1 "$work/said")
  if [ "$got" != "$want" ] || [[ "$said" != "$want_said"* ]]; then
    echo "$name: got \"$got\" saying \"$said\", want \"$want\" saying \"$want_said…\"" >&2
    failures=$((failures + 1))
  fi
}

#     case                                          mark heard  want       failure begins  step
check "a whole line, past a longer one"             0    0      "0 4 0"    ""              expect_line "other" 1
check "a whole line missing, with the last lines"   0    0      "1"        "no line: oth (last lines: " expect_line "oth" 1
check "said alone, not the start of a longer line"  0    0      "0 5 0"    ""              expect_said "क" 1
check "said alone, only after the mark"             5    0      "1"        "not heard: क"  expect_said "क" 1
check "one of several, the first that comes"        0    0      "0 3 0"    ""              expect_one_of 1 "nothing" "बहुत बढ़िया" "कत तक"
check "one of several, none"                        0    0      "1"        "heard none of: zzz qqq (last lines: " expect_one_of 1 zzz qqq
check "said and heard, a line that holds it"        0    0      "0 2 1"    ""              said_and_heard "क" 1
check "said and heard, the line alone"              0    0      "0 5 1"    ""              said_and_heard --exactly "क" 1
check "said and heard, heard only after the mark"   0    3      "1"        "not heard: |क टाइप करें" said_and_heard "क टाइप करें" 1
check "heard whole, past a longer line"            0    0      "0 0 4"    ""              expect_heard_line "hi|क" 1
check "heard whole, only inside a longer one"       0    0      "1"        "not heard whole: hi|तक (heard: " expect_heard_line "hi|तक" 1
check "heard whole, only before the mark"           0    4      "1"        "not heard whole: hi|क (heard: )" expect_heard_line "hi|क" 1

# A key pressed: what was heard before it is behind the heard mark, and the key is noted for a
# screen reader's echo.
heard_mark=0
pressed=()
press --delay 300 F4 F4
[ "$heard_mark" = 4 ] || { echo "press left the heard mark at $heard_mark" >&2; failures=$((failures + 1)); }
if [ "${pressed[*]}" != "--delay 300 F4 F4" ] || [ "${sent[*]}" != "--delay 300 F4 F4" ]; then
  echo "press noted \"${pressed[*]}\" and sent \"${sent[*]}\"" >&2
  failures=$((failures + 1))
fi

# Keys typed between two parts, where no part listens, stay noted for the next part: a screen
# reader behind on a busy machine echoes them there. A part that ends keeps only its last key.
xdotool() { :; }
pressed=(Return)
type_text "Asha"
begin_section "a part after the typing" self 0 >/dev/null
[ "${pressed[*]}" = "Return text:Asha" ] || { echo "the next part noted \"${pressed[*]}\"" >&2; failures=$((failures + 1)); }
unset -f xdotool

# A step is named for a failure and printed with its time.
printed=$(step "the word test")
[[ "$printed" =~ ^[0-9]+s:\ the\ word\ test$ ]] || { echo "step printed \"$printed\"" >&2; failures=$((failures + 1)); }
step "the word test" >/dev/null
[ "$step_name" = "the word test" ] || { echo "step named \"$step_name\"" >&2; failures=$((failures + 1)); }

# The program's speech delays: its p95 by nearest rank and its worst, of the utterances since a
# time; a screen reader's utterances do not count.
delays="$work/heard-by-client"
{
  printf '10.0|other|0|Return\n'
  for i in $(seq 1 19); do printf '%d.5|program|0.%02d|क\n' "$((10 + i))" "$i"; done
  printf '40.0|program|1.20|छान\n'
  printf '41.0|other|0|k\n'
} >"$delays"
check_delays() {
  local name=$1 since=$2 want=$3 got
  got=$(speech_delays "$delays" "$since")
  [ "$got" = "$want" ] || { echo "$name: got \"$got\", want \"$want\"" >&2; failures=$((failures + 1)); }
}
#            case                                   since  count p95 worst
check_delays "twenty utterances: the 19th of them"  0      "20 0.19 1.20"
check_delays "only those after the time"            25     "6 1.20 1.20"
check_delays "none"                                 40.5   "0 0 0"
#     case                                          mark heard  want       failure begins  step
check "prompt: p95 and worst within their limits"   0    0      "0 0 0"    ""              speech_started_promptly "$delays" 0 0.2 1.5
check "late: the p95 above its limit"               0    0      "1"        "the program's speech started late: p95 0.19 s (at most 0.1), worst 1.20 s" speech_started_promptly "$delays" 0 0.1 1.5
check "late: the worst above its bound"             0    0      "1"        "the program's speech started late: p95 0.19 s (at most 0.5), worst 1.20 s (at most 1)" speech_started_promptly "$delays" 0 0.5 1

# Who said what: the program's utterance is the one it asked for before it began (not one asked for
# by a run that was ended before); a screen reader's may run over several lines.
printf '%s\n' "100.00 utterance say en-US b" "102.00 utterance say hi-IN 1. घर" "103.00 Asked to terminate: closing" \
  >"$work/app.stamped"
printf '%s\n' "100.30|en|b" "100.50|en|b" "101.00|en|Welcome" "Welcome, Asha." "104.00|hi|1. घर" >"$heard_timed"
split_heard
want_split=$'100.3|program|0.300|b\n100.5|orca|0|b\n101.0|orca|0|Welcome Welcome, Asha.\n104.0|orca|0|1. घर'
[ "$(cat "$work/heard-by-client")" = "$want_split" ] \
  || { echo "split: got \"$(cat "$work/heard-by-client")\"" >&2; failures=$((failures + 1)); }
# The watcher reads lines written together at once: one time for each, and each heard in its turn.
printf '%s\n' "200.00 utterance say hi-IN space" "200.00 utterance say hi-IN तक" "200.00 utterance say hi-IN तक" \
  >"$work/app.stamped"
printf '%s\n' "200.02|hi|space" "200.09|hi|तक" "200.15|hi|तक" >"$heard_timed"
split_heard
want_split=$'200.02|program|0.020|space\n200.09|program|0.090|तक\n200.15|program|0.150|तक'
[ "$(cat "$work/heard-by-client")" = "$want_split" ] \
  || { echo "split, lines read together: got \"$(cat "$work/heard-by-client")\"" >&2; failures=$((failures + 1)); }

# A part judged: the heard utterances (start|client|delay|text), the part's kind and its options;
# the faults it prints, one a line, or "" when there are none.
judged() {
  local name=$1 heard_lines=$2 kind=$3 want=$4 got
  shift 4
  printf '%s\n' "$heard_lines" >"$work/judged"
  got=$(/usr/bin/python3 "$two_voices" judge "$work/judged" 0 1000 "$kind" "$@") && [ -n "$got" ] && got="exit 0: $got"
  [ "$got" = "$want" ] || { echo "$name: got \"$got\", want \"$want\"" >&2; failures=$((failures + 1)); }
}
#      case                                       heard                                          kind  faults                        options
judged "self: a key's echo, a typed character's"  $'1|orca|0|k \n2|orca|0|left shift\n3|orca|0|A' self "" --key=k --key=text:Asha
judged "self: the screen reader's window title"   $'1|orca|0|Korumbela.'                         self 'the screen reader spoke on a screen that speaks for itself: "Korumbela."'
judged "read: a role without a name"              $'1|orca|0|layered pane\n2|orca|0|frame.'      read $'the screen reader said a role without a name: "layered pane"\nthe screen reader said a role without a name: "frame."'
judged "read: a named form is no noise"           $'1|orca|0|Your Progress Screen form'          read ""
judged "both voices: one letter"                  $'1|program|0.1|b\n2|orca|0|b'                 read 'heard from both voices: "b" (the program) and "b" (the screen reader)'
judged "both voices: too far apart"               $'1|program|0.1|b\n5|orca|0|b'                 read ""
judged "both voices: a cell in a row"             $'1|program|0.1|Lesson Name घरची ओळ: उजवा हात\n2|orca|0|घरची ओळ: उजवा हात.' read 'heard from both voices: "Lesson Name घरची ओळ: उजवा हात" (the program) and "घरची ओळ: उजवा हात." (the screen reader)'
judged "both voices: not a key's echo"           $'1|orca|0|F1 \n2|program|0.1|F1'              read "" --key=F1
judged "both voices: not a lone digit inside"     $'1|orca|0|1 \n2|program|0.1|Selected Lesson 1-घर'   read ""
judged "once: a title heard twice"                $'1|orca|0|Alert read only text.\n2|orca|0|Alert.' read 'heard 2 times: "Alert" (orca: Alert read only text.; orca: Alert.)' --once=Alert
judged "once: a message heard by neither"         $'1|orca|0|Alert.'                             read 'heard by neither voice: "password should not be empty"' --once="password should not be empty"
judged "once: words, not spaces or stops"         $'1|orca|0|App  related issue.'                read "" --once="App related issue"
judged "once: a word, not a part of one"          $'1|orca|0|Success.\n2|orca|0|User Registered Successfully' read "" --once=Success

# Cut off by the program: what the voice said whole is in the heard file; the screen reader's line
# cut off by the program's that began at once (the program asked while it was being said), not by
# the screen reader's own next line, nor by the program's that had waited its turn behind it.
cut_off() {
  local name=$1 heard_lines=$2 whole=$3 want=$4 got
  shift 4
  printf '%s\n' "$heard_lines" >"$work/judged"
  printf '%s\n' "$whole" >"$work/whole"
  got=$(/usr/bin/python3 "$two_voices" cut "$work/judged" "$work/whole" 0 1000 "$@") && [ -n "$got" ] && got="exit 0: $got"
  [ "$got" = "$want" ] || { echo "$name: got \"$got\", want \"$want\"" >&2; failures=$((failures + 1)); }
}
#       case                          heard (start|client|delay|text)                       said whole                    faults
cut_off "the program at once"         $'1|orca|0|Please wait while downloading\n3|program|0.02|0 %' $'en|0 %'             'the program cut the screen reader off: "Please wait while downloading" by "0 %"'
cut_off "the program in its turn"     $'1|orca|0|Please wait while downloading\n3|program|0.02|0 %' $'en|Please wait while downloading\nen|0 %' ""
cut_off "the screen reader's own"     $'1|orca|0|Practice lessons\n1.5|orca|0|Your Progress'  $'en|Your Progress'      ""
cut_off "the program waited for it"   $'1|orca|0|Practice lessons\n1.5|program|1.2|Please wait' $'en|Please wait'      ""
cut_off "asked before it began"       $'1|orca|0|Logout\n1.1|program|0.2|1. घर'              $'hi|1. घर'             ""
cut_off "a screen of its own"         $'1|orca|0|Preparing media\n3|program|0.02|1. घर'      $'hi|1. घर'             "" --speaks-for-itself='^[0-9]+\. '
cut_off "its echo, another key after"   $'1|orca|0|backspace \n1.6|program|0.02|10 lessons' $'en|10 lessons'      "" --key=text:5 --key=BackSpace --key=BackSpace
cut_off "its echo of the last key"    $'1|orca|0|backspace \n1.6|program|0.02|10 lessons' $'en|10 lessons'      'the program cut the screen reader off: "backspace " by "10 lessons"' --key=text:4 --key=BackSpace

[ "$failures" = 0 ] || fail "$failures road steps went wrong"
echo "road steps: every case as expected"
