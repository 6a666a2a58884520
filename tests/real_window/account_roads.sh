#!/usr/bin/env bash
# What a learner's account keeps, tried by keys in a real window (Xvfb with Openbox, xdotool) in a
# desktop session against the local content server, with a speech-dispatcher of the road's own
# whose voice writes each utterance it has said to its end (speech_file.sh).
#
#   tests/real_window/account_roads.sh BUILD_FOLDER
#
# The roads: sign-up and the course's lessons; on the editing and navigation test's welcome
# screen, F5 and a contact request, Enter pressed again once "Request Submitted Successfully" is
# shown (filed once); that test taken to its summary, whose grade is heard in full, and its
# certificate accepted; the master test after it, the same; both certificates in the downloads
# folder, as PDFs under their own names; the contact request in its list (More Options); the
# logout by keys, after which the server holds each sub-lesson's progress row once. Every wait
# has a limit; nothing waits for a fixed time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"
# The menu shows the server lists too.
export KORUMBELA_ALL_MENU_ENTRIES=1

downloads="$work/data/downloads"

# The summary of a test passed: its grade heard in full; Enter, and the certificate accepted.
accept_the_certificate() {
  step_name="the summary of ${1}: the grade heard in full"
  expect "utterance say en-US Test Score : Good" 30
  expect_heard "en|Test Score : Good" 30
  step_name="the certificate of ${1}, accepted"
  press Return
  expect "utterance focus AnnouncedField /question/ConfirmationDialog/" 30
  move_focus_to yes
  key Return
}

# The certificate in the downloads folder: a PDF.
expect_certificate() {
  local file="$downloads/$1"
  wait_for 30 test -s "$file" || fail "no certificate: $file (the folder holds: $(ls "$downloads" 2>/dev/null | tr '\n' ' '))"
  [ "$(head -c 5 "$file")" = "%PDF-" ] || fail "not a PDF: $file"
}

# The learner's contact requests as the list gets them: "status|description" each.
requests_on_server() {
  curl -sf -H "Authorization: Bearer $(server_token)" "$server/api/v2/complaints?page_no=1" \
    | jq -r '.data.complaints[] | .status + "|" + .description'
}
progress_rows_on_server() {
  local token lesson
  token=$(server_token)
  for lesson in $(curl -sf -H "Authorization: Bearer $token" "$server/api/v2/user_progress_trackings?page_no=1" \
    | jq -r '.data.user_progress_trackings[].lesson_id'); do
    curl -sf -H "Authorization: Bearer $token" "$server/api/v2/user_progress_trackings/$lesson" \
      | jq -r '.data.user_progress_trackings[].sub_lesson_id'
  done
}

# ---- the roads ----

start_display
start_session_bus with-keyring
start_ibus
start_speech_file 0.02
# The sample course names lesson 5 as its first test and has no lesson 5: in a copy of it, the
# editing and navigation test (lesson 8) is the first test, before the master test (lesson 9).
cp -r "$(dirname "$0")/../fixtures/sample_course" "$work/course"
sed -i -E 's/("first_test_no_[a-z_]+": *)5,/\18,/' "$work"/course/*/other_master.json
grep -q '"first_test_no_mr": 8,' "$work/course/MR/other_master.json" || fail "the first test was not moved"
start_server --course "$work/course"

step_name="sign-up"
start_app
expect "utterance focus" 40
sign_up
step_name="sign-up success, Okay, the course language"
choose_course_language 1
expect "utterance say hi-IN 1. " 240

step_name="the editing and navigation test's welcome screen"
for row in "2. " "3. " "8. "; do
  key Down
  expect_spoken "$row" 10
done
press Return
expect "utterance say hi-IN Character Editing Test" 20

step_name="a contact request by F5, Enter twice"
file_contact_request "The voice is too fast"
# Enter again: the alert's OK, which closes the form; nothing is filed again. The welcome screen
# speaks again.
press Return
[ "$(grep -c "^POST /api/v2/complaints " "$work/server.log")" = 1 ] || fail "the request was filed $(grep -c "^POST /api/v2/complaints " "$work/server.log") times"

take_editing_and_navigation_tests
accept_the_certificate "the first test"
step_name="the first test's certificate"
expect_certificate "Asha - First Test Certificate.pdf"

# The next lesson is the master test.
take_test_sub_lesson "Word Test" WordTest "कत टाईप करा" "k l" "तक टाईप करा" "l k"
take_test_sub_lesson "Character Test" CharacterTest "क टाईप करा" k "त टाईप करा" l
take_test_sub_lesson "Sentence Test" SentenceTest "कत तक टाईप करा" "k l space l k"
accept_the_certificate "the master test"
step_name="both certificates kept"
expect_certificate "Asha - Master Test Certificate.pdf"
expect_certificate "Asha - First Test Certificate.pdf"
[ "$(ls "$downloads" | wc -l)" = 2 ] || fail "the downloads folder holds: $(ls "$downloads" | tr '\n' ' ')"

step_name="the first game, left with a double F4"
expect "utterance focus QPushButton /start/StartButtonForGames/CharacterInputGame/" 30
key F4
key F4
expect "utterance focus QListWidget /lessons/LessonListScreen/" 20

step_name="the contact request in its list"
open_menu_entry 7
# The list gives "Create Request" the focus once it shows its rows.
expect "utterance focus ActionButton /createRequest/Contact Dolmet Request's List Screen/" 20
grep -q "^GET /api/v2/complaints 200" "$work/server.log" || fail "the list did not ask for the requests"
requests=$(requests_on_server)
[ "$requests" = "pending|The voice is too fast" ] || fail "the server lists these requests: $requests"
key Escape
expect "utterance focus QToolButton /moreOptions/" 20

step_name="logout by keys"
open_menu_entry 4
expect 'utterance focus AnnouncedField /question/ConfirmationDialog/MyApp/ "Are you sure, you want to logout"' 20
move_focus_to yes
key Return
expect "utterance focus QLineEdit /userName/LoginScreen/" 60
wait_for 20 grep -q "^DELETE /api/v2/sessions/destroy 200" "$work/server.log" || fail "the server session was not ended"

step_name="each sub-lesson's progress row once on the server"
rows=$(progress_rows_on_server | sort)
# The editing and navigation test's six sub-lessons and the master test's three.
[ "$(wc -l <<<"$rows")" = 9 ] && [ -z "$(uniq -d <<<"$rows")" ] \
  || fail "the server holds these progress rows (by sub-lesson): $(tr '\n' ' ' <<<"$rows")"

echo "account roads passed"
