#!/usr/bin/env bash
# Orca beside the lesson list: every state it can be in ends with one line heard, from one voice,
# that says where the learner is. The program runs in a learner's desktop session with Orca, both
# speaking through one speech-dispatcher of the road's own whose voice takes about a real voice's
# time (speech_file.sh, "timed"). The first download ends on the list: its first row heard once.
# In the search field (read by Orca) each search says once what it left, in turn with Orca's echo
# of the keys and cutting nothing of Orca's off. Coming back to the search field or More Options
# from the controls beside them that speak for themselves is heard. Back on the list from a dialog
# of the menu (the accessibility options left with Escape, the logout question answered No, the
# Dubious Keys saved) the row at the cursor is heard once. On Edit Profile each filled field is
# read whole, and a choice from the gender's open list is heard from the screen reader alone. A part's faults do not stop the road: it names every part's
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

# The rows, the course language, the learner's name and the accessibility options speak for
# themselves, first: their lines ("2. अभ्यास के प्रकार", "Course language Hindi") may cut Orca's echo
# of the key off; what the program says of the search field's result may not.
speaks_for_itself='^([0-9]+\. |Showing accessibility options|Course language |Learner )'
section_checks=(nothing_cut_by_the_program)

# Back on the rows from a dialog of the menu: the row at the cursor (the second) heard once.
back_on_second_row() {
  expect "$list_focus" 30
  expect "utterance say hi-IN $second_row" 20
  listen
  hear_once "$second_row"
}

# From a control of the bar, Down to the rows (the first row), Down again: the second row heard once.
down_to_the_second_row() {
  press Down
  expect "utterance say hi-IN $first_row" 10
  press Down
  expect "utterance say hi-IN $second_row" 10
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
down_to_the_second_row
end_section

# The course language and the learner's name speak for themselves (hidden from the screen reader)
# between the search field and More Options, which it reads: coming back to either from them is a
# move the screen reader reads, as is Tab from the rows to the search field it presented before.
begin_section "Tab from the rows back to the search field" read
press Tab
expect "utterance focus QLineEdit /search/" 10
listen
hear_once "Search"
end_section

begin_section "Tab on to the course language, said by the program" self
press Tab
expect "utterance say en-US Course language" 10
listen
end_section

begin_section "Shift+Tab back to the search field" read
press shift+Tab
expect "utterance focus QLineEdit /search/" 10
listen
hear_once "Search"
end_section

begin_section "Tab on to More Options" read
focus_by_ear moreOptions
hear_once "More Options"
end_section

begin_section "Shift+Tab to the learner, said by the program" self
press shift+Tab
expect "utterance say en-US Learner" 10
listen
end_section

begin_section "Tab back to More Options" read
press Tab
expect "utterance focus QToolButton /moreOptions/" 10
listen
hear_once "More Options"
end_section

begin_section "Down from More Options to the rows" self
down_to_the_second_row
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

# Edit Profile's filled fields, each read whole (the last character too) as the focus reaches it,
# and the gender chosen from its open list: the screen reader reads the list's items and the
# drop-down it comes back to, and the program says nothing of it.
begin_section "Edit Profile" read
open_edit_profile_by_ear
end_section

profile_fields=("name|Asha" "mobile|9800000001" "email|asha@example.org")
for field in "${profile_fields[@]}"; do
  begin_section "Edit Profile: the ${field%%|*} field read whole" read
  focus_by_ear "${field%%|*}" Down
  hear_once "${field#*|}"
  end_section
done

begin_section "Edit Profile: the gender chosen from its open list" read
focus_by_ear GenderDropDown Down
press_listening space
press_listening Down
press Return
listen
end_section

parts_passed
echo "Orca lesson list road passed"
