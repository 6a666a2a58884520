#!/usr/bin/env bash
# Orca beside the lesson list: every state it can be in ends with one line heard, from one voice,
# that says where the learner is. The program runs in a learner's desktop session with Orca, both
# speaking through one speech-dispatcher of the road's own whose voice takes about a real voice's
# time (speech_file.sh, "timed"). The first download ends on the list: its first row heard once.
# In the search field (read by Orca) each search says once what it left, in turn with Orca's echo
# of the keys and cutting nothing of Orca's off. Back on the list from a dialog of the menu (the
# accessibility options left with Escape, the logout question answered No, the Dubious Keys saved)
# the row at the cursor is heard once. A part's faults do not stop the road: it names every part's
# faults at its end.
#
#   tests/real_window/orca_lesson_list_road.sh BUILD_FOLDER
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"
# The menu offers the Dubious Keys.
export KORUMBELA_ALL_MENU_ENTRIES=1

# The voice's pace, in seconds per character: about a real voice's.
pace=0.06

list_focus="utterance focus QListWidget /lessons/LessonListScreen/"
first_row="1. होम रो: दायाँ हाथ"
second_row="2. अभ्यास के प्रकार"

# The rows and the accessibility options speak for themselves, first: their lines ("2. अभ्यास के
# प्रकार") may cut Orca off; what the program says of the search field's result may not.
speaks_for_itself='^([0-9]+\. |Showing accessibility options)'
section_checks=(nothing_cut_by_the_program)

# Back on the rows from a dialog of the menu: the row at the cursor (the second) heard once.
back_on_second_row() {
  expect "$list_focus" 30
  expect "utterance say hi-IN $second_row" 20
  listen
  hear_once "$second_row"
}

# ---- the road ----

start_orca_desktop
start_server
start_log_stamps
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

step "sign-up and the course language (Orca reads the forms)"
sign_up_to_hindi_course

# From the list's first focus (the program's only), which is before its first row was asked for:
# the part must hear the row.
begin_section "the first download ends on the list: its first row" self "$(stamp_of --first "$list_focus")"
# Orca reads the forms and the download's views seconds behind: its echo of the keys that chose
# the course language may come after the list took the focus.
pressed+=(Tab Down Return)
listen
hear_once "$first_row"
end_section

begin_section "the lesson list: Down" self
press Down
expect "utterance say hi-IN $second_row" 10
listen
hear_once "$second_row"
end_section

begin_section "the search field, by Tab" read
focus_by_ear search
end_section

# Each search: what is typed (keys, or "text:" and a text), and what the list has left, said by the
# program (no screen reader hears of the rows) and heard once. The Hindi course has no lessons 4 to 7
# nor 15; the field takes digits only, at most three.
searches=(
  "text:ab|10 lessons"
  "text:4|No Lesson Found"
  "BackSpace|10 lessons"
  "text:1|1 lesson"
  "text:5|No Lesson Found"
  "BackSpace BackSpace|10 lessons"
)
for search in "${searches[@]}"; do
  typed=${search%%|*} left=${search#*|}
  begin_section "the search: ${typed#text:}" read
  if [[ "$typed" == text:* ]]; then
    press_text "${typed#text:}"
  else
    # shellcheck disable=SC2086 # the keys, one word each
    press_listening $typed
  fi
  # Said once the typing pauses, in turn with Orca's echo: the part waits for it, so that it is
  # not heard in the next one.
  expect "utterance say en-US $left" 10
  listen
  hear_once "$left"
  end_section
done

begin_section "from the search field down to the rows, Down to the second row" self
press Down
expect "utterance say hi-IN $first_row" 10
press Down
expect "utterance say hi-IN $second_row" 10
listen
hear_once "$second_row"
end_section

begin_section "the accessibility options left with Escape: back on the row" read
open_menu_entry_by_ear 0
expect "utterance focus AnnouncedField /heading/FontColorThemeDialog/" 30
listen
press Escape
back_on_second_row
end_section

begin_section "the logout question answered No: back on the row" read
open_menu_entry_by_ear 4
expect "utterance focus AnnouncedField /question/ConfirmationDialog/" 30
listen
hear_once "Are you sure, you want to logout"
focus_by_ear no
press Return
back_on_second_row
end_section

begin_section "the Dubious Keys saved: back on the row" read
open_menu_entry_by_ear 9
expect "utterance focus AnnouncedField /heading/DubiousKeysDialog/" 30
listen
focus_by_ear deleteKeyRow
press_listening Down
focus_by_ear backslashKeyRow
press_listening Down
focus_by_ear save
press Return
back_on_second_row
end_section

parts_passed
echo "Orca lesson list road passed"
