#!/usr/bin/env bash
# Orca beside the server lists when the server answers at once, as a nearby server does: the rows
# take the focus from the loading line before Orca reads it, and the control that takes it says
# where the learner is. The program runs in a learner's desktop session with Orca, both speaking
# through one speech-dispatcher of the road's own whose voice takes about a real voice's time
# (speech_file.sh, "timed"). The learner's progress, a notification and a contact request are on
# the server before the login. On each list, by keys: the screen's title heard once as it opens,
# with the control that has the focus; on the request's details, the Tab onto its lesson's name
# keeps Orca's echo. A part's faults do not stop the road: it names every part's faults at its end.
#
#   tests/real_window/orca_server_lists_road.sh BUILD_FOLDER
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"
# The menu shows the server lists.
export KORUMBELA_ALL_MENU_ENTRIES=1

# The voice's pace, in seconds per character: about a real voice's.
pace=0.06

list_focus="utterance focus QListWidget /lessons/LessonListScreen/"
# The name of the course's lesson 1001, which the contact request is about.
lesson_name="घरची ओळ: उजवा हात"

# Back on the lesson list from a screen above it.
back_to_list() {
  press Escape
  expect_one_of 30 "utterance focus QToolButton /moreOptions/" "$list_focus"
  listen
}

# ---- the road ----

start_orca_desktop
start_server
start_log_stamps
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

step "the learner's progress, a notification and a request on the server"
curl -sf -X POST -H 'Content-Type: application/json' -d '{"username":"asha","password":"Asha2001","name":"Asha"}' \
  "$server/api/v2/users" >/dev/null || fail "the learner could not be signed up on the server"
token=$(server_token)
if [ -z "$token" ] || [ "$token" = null ]; then fail "the learner could not log in on the server"; fi
curl -sf -X POST -H 'Content-Type: application/json' -H "Authorization: Bearer $token" -H 'Locale: MR' \
  -d '{"data":[{"lesson_id":1001,"sub_lesson_id":1,"status":"completed","lesson_completed":true}]}' \
  "$server/api/v2/user_progress_trackings" >/dev/null || fail "the progress could not be saved on the server"
curl -sf -X POST -H 'Content-Type: application/json' -H "Authorization: Bearer $token" -H 'Locale: MR' \
  -d '{"complaint":{"title":"Lesson related issue","description":"The voice is too fast","lesson_id":"1001"}}' \
  "$server/api/v2/complaints" >/dev/null || fail "the request could not be made on the server"

step "a login, the course language, its download"
start_app
expect "utterance focus QLineEdit /userName/LoginScreen/" 40
listen
press_text asha
press_listening Tab
press_text Asha2001
press Return
expect "utterance focus AnnouncedField /title/ChangeCourseLanguageDialog/" 60
listen
focus_by_ear languages
press_listening Down
focus_by_ear ok
press Return
expect "$list_focus" 240
listen

begin_section "Your Progress, its rows at once" read
open_menu_entry_by_ear 5
expect "utterance focus QLineEdit /search/Your Progress Screen/" 30
listen
hear_once "Your Progress Screen" "Search by lesson number"
end_section
back_to_list

begin_section "Notifications, its rows at once" read
open_menu_entry_by_ear 6
expect "utterance focus PagedRowList /notifications/" 30
listen
hear_once "Notifications list screen" "You have completed lesson"
end_section
back_to_list

begin_section "the contact requests, their rows at once" read
open_menu_entry_by_ear 7
expect "utterance focus ActionButton /createRequest/" 30
listen
hear_once "Contact Dolmet Request's List Screen" "Create Request"
end_section

# The request's lesson name is the program's to say (its field is kept from the screen reader): in
# turn, after Orca's echo of the Tab that reached it, never cutting it off.
begin_section "the request's details: Tab onto its lesson's name" read
section_checks=(nothing_cut_by_the_program)
press_listening shift+Tab
press Return
expect "utterance focus AnnouncedField /title/Contact Dolmet Request Details Screen/" 30
listen
focus_by_ear reason
focus_by_ear lessonName
hear_once "$lesson_name"
end_section
section_checks=()
press Escape
expect_one_of 30 "utterance focus ActionButton /createRequest/" "utterance focus PagedRowList /contactRequests/"
listen
back_to_list

parts_passed
echo "Orca road over the server lists answered at once passed"
