#!/usr/bin/env bash
# Orca beside the program on every screen a learner reaches by keys. The program runs in a
# learner's desktop session (a private session bus with the accessibility bus and an unlocked
# keyring) with Orca, both speaking through one speech-dispatcher of the road's own whose voice
# takes about a real voice's time and writes each utterance as it begins (speech_file.sh, "timed");
# the program's log says what it asked for and when, so what else was heard is Orca's.
#
# Each part of the way is of one of two kinds: a screen that speaks for itself ("self": the lesson
# list, welcome, lessons, tests, games, summaries, the help keys, the progress table), where Orca
# may say nothing but its echo of a key pressed; or a screen that Orca reads ("read": the account
# forms, dialogs, the menu, the server lists, the contact screens). On both no role without a name
# is said and no line is heard from both voices; the titles, messages and choices a part names are
# heard once, by one voice or the other, when they appear (a dialog's message before any Tab).
# Over the whole road the program's speech starts promptly after it asked for it: the 95th
# percentile of the delays at most half a second, none later than the bound below. A part's faults
# do not stop the road: it names every part's faults at its end. The scratch folder of a failing
# run keeps Orca's debug log (orca-debug.txt) and heard-by-client.
#
#   tests/real_window/orca_every_screen_road.sh BUILD_FOLDER
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"
# The menu shows the server lists and the profile too.
export KORUMBELA_ALL_MENU_ENTRIES=1

# The voice's pace, in seconds per character: about a real voice's.
pace=0.06
# How soon the program's speech starts after it asked for it (seconds).
p95_delay=0.5
worst_delay=1.5

list_focus="utterance focus QListWidget /lessons/LessonListScreen/"
# How late the server answers a page of a list (milliseconds): on a busy machine Orca takes a focus
# seconds after it moved, and reads it only if the focus is still there.
list_delay_ms=10000
not_offered="This is not offered by the local content server"

# A dialog that has opened: its first focus (the title, or the message of one without a title).
expect_dialog() {
  expect "utterance focus AnnouncedField /$1/" 60
  listen
}

# Back on the lesson list from a screen above it (Escape), or from a lesson (F4 twice).
back_to_list() {
  press "$@"
  expect_one_of 30 "utterance focus QToolButton /moreOptions/" "$list_focus"
}

# Back on the lesson list from a lesson (F4 twice), then on the row of the lesson of that number
# by Down or Up: the list comes back on the row of the lesson last opened from it.
to_lesson_row() {
  local number=$1 said row way=Down
  back_to_list --delay 300 F4 F4
  expect "utterance say hi-IN" 20
  said=$(sed -n "${mark}p" "$work/app.log")
  row=${said#utterance say hi-IN }
  row=${row%%.*}
  [ "$row" -le "$number" ] || way=Up
  until [ "$row" = "$number" ]; do
    press "$way"
    expect "utterance say hi-IN" 10
    said=$(sed -n "${mark}p" "$work/app.log")
    row=${said#utterance say hi-IN }
    row=${row%%.*}
  done
}

# A list's waiting line, its title and "Loading" heard once while it waits; the part ends as the
# focus leaves it for what came (the log's line given), and the part of the name given begins.
waiting_part() {
  local came=$1 next=$2 took
  expect "$came" 60
  took=$(stamp_of "$came")
  end_section "$took"
  begin_section "$next" read "$took"
}

# The read part before it ends as the lesson list takes the focus, and a part on the list begins:
# from that moment Orca says nothing (the window's re-activation and the screen stack's focus are
# not its to read), and the program says the first row, which has the focus.
first_row="1. घरची ओळ: उजवा हात"
list_part() {
  expect "$list_focus" 240
  local took
  took=$(stamp_of "$list_focus")
  end_section "$took"
  begin_section "$1" self "$took"
  expect "utterance say hi-IN $first_row" 20
  listen
  hear_once "$first_row"
  end_section
}

# ---- the road ----

start_orca_desktop
# The sample course names lesson 5, which it lacks, as its first test: in a copy of it, the editing
# and navigation test (lesson 8) is the first test, so its summary offers a certificate.
cp -r "$(dirname "$0")/../fixtures/sample_course" "$work/course"
sed -i -E 's/("first_test_no_[a-z_]+": *)5,/\18,/' "$work"/course/*/other_master.json
# The lists come late, as from a real server: their waiting line is heard before their rows.
start_server --course "$work/course" --slow-lists "$list_delay_ms"
start_log_stamps
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
road_began=$(now)

# -- the login screen, the forgot-PIN screen and their alerts --

begin_section "the login screen at start" read
start_app
expect "utterance focus QLineEdit /userName/LoginScreen/" 40
hear_once "Username with star"
listen
end_section

begin_section "the login screen: a user name typed" read
press_text ab
end_section

begin_section "the login screen: the spoken cursor, Left twice" read
press_listening Left
press_listening Left
hear_once b a
end_section

begin_section "the login screen: Login with no PIN" read
focus_by_ear login
press Return
expect_dialog title/ShowAlertDialog
hear_once Alert "password should not be empty"
end_section

begin_section "the alert's Okay" read
focus_by_ear okay
press_listening Return
end_section

begin_section "the forgot-PIN screen" read
focus_by_ear forgotPin Down
press Return
expect "utterance focus AnnouncedField /heading/ForgotPinScreen/" 30
listen
hear_once "Forgot Password Screen"
end_section

begin_section "the forgot-PIN screen: a user name, Submit" read
focus_by_ear userName
press_text asha
focus_by_ear submit
press Return
expect_dialog title/ShowAlertDialog
hear_once Alert "$not_offered"
end_section

# Escape is a dialog's cancelling button (an alert's one button) and leaves a screen pushed over another.
begin_section "the forgot-PIN alert: Escape, back on Submit" read
press Escape
expect "utterance focus ActionButton /submit/ForgotPinScreen/" 30
listen
hear_once Submit
end_section

begin_section "the forgot-PIN screen: Escape, back on the login screen" read
press Escape
expect "utterance focus QPushButton /forgotPin/LoginScreen/" 30
listen
hear_once "Forgot Password"
end_section

# -- sign-up, both pages and their drop-downs --

begin_section "sign-up page 1" read
focus_by_ear signUp Down
press Return
expect "utterance focus AnnouncedField /heading/SignUpScreen1/" 30
listen
hear_once "Sign Up Screen 1"
end_section

begin_section "sign-up page 1: the fields" read
focus_by_ear name Down
press_text Asha
focus_by_ear mobile Down
press_text 9800000001
focus_by_ear email Down
press_text asha@example.org
focus_by_ear gender Down
end_section

begin_section "sign-up page 1: the gender typed into the closed drop-down" read
press_text F
hear_once Female
end_section

begin_section "sign-up page 2" read
focus_by_ear next Down
press Return
expect "utterance focus AnnouncedField /heading/SignUpScreen2/" 30
listen
hear_once "Sign Up Screen 2"
end_section

begin_section "sign-up page 2: Escape, back on page 1's Next" read
press Escape
expect "utterance focus ActionButton /next/SignUpScreen1/" 30
listen
hear_once Next
end_section

begin_section "sign-up page 2 again" read
press Return
expect "utterance focus AnnouncedField /heading/SignUpScreen2/" 30
listen
hear_once "Sign Up Screen 2"
end_section

begin_section "sign-up page 2: user name and PINs" read
focus_by_ear userName Down
press_text asha
focus_by_ear pin Down
press_text Asha2001
focus_by_ear confirmPin Down
press_text Asha2001
focus_by_ear date Down
end_section

begin_section "sign-up page 2: the day typed into the closed drop-down" read
press_text 5
hear_once 05
end_section

begin_section "sign-up page 2: the month typed into the closed drop-down" read
focus_by_ear month Down
press_text 6
hear_once Jun
end_section

begin_section "sign-up page 2: the year typed into the closed drop-down" read
focus_by_ear year Down
press_text 2001
hear_once 2001
end_section

# A drop-down says its name and its value as the focus reaches it.
begin_section "sign-up page 2: back on the month, its name and value" read
press_listening Up
hear_once Month Jun
end_section

begin_section "sign-up page 2: the state typed into the closed drop-down" read
focus_by_ear StateDropDown Down
hear_once "*State" Select
press_text M
hear_once "Madhya Pradesh"
end_section

begin_section "sign-up page 2: back on the state drop-down, its value" read
press_listening Up
press_listening Down
hear_once "Madhya Pradesh"
end_section

begin_section "the sign-up success alert, its title and message when it opens" read
wait_for 20 grep -q "unique_username" "$work/server.log" || fail "the username was not checked"
focus_by_ear signUp Down
press Return
expect_dialog title/ShowAlertDialog
hear_once Success "User Registered Successfully"
end_section

begin_section "the course-language dialog" read
focus_by_ear okay
press Return
expect_dialog title/ChangeCourseLanguageDialog
hear_once "Course Language Option"
end_section

begin_section "the course-language dialog: a language chosen with Down" read
focus_by_ear languages
press_listening Down
hear_once Marathi
end_section

begin_section "the course-language dialog: OK, the course's download" read
focus_by_ear ok
press Return
list_part "the lesson list after the course-language dialog"

# -- the lesson list and the More Options menu --

begin_section "the lesson list: Down, Up" self
press Down
expect_spoken "2. " 10
press Up
expect_spoken "1. " 10
end_section

begin_section "More Options and its menu" read
focus_by_ear moreOptions shift+Tab
hear_once "More Options"
press Return
expect "utterance popup QMenu /moreOptionsMenu/" 10
listen
menu=("Accessibility Option" "Refresh Content" "Practice lessons" "Change Course Language" "Logout"
  "Your Progress" "Notifications" "Contact Dolmet" "Edit Profile" "Set Dubious Keys" "Sync Data Offline")
for entry in "${menu[@]:1}"; do press_listening Down; done
hear_once "${menu[@]}"
end_section

begin_section "Escape from the menu" read
press Escape
expect "utterance focus QToolButton /moreOptions/" 20
listen
hear_once "More Options"
end_section

begin_section "Change Course Language from the menu" read
open_menu_entry_by_ear 3
expect_dialog title/ChangeCourseLanguageDialog
hear_once "Course Language Option"
end_section

begin_section "the course-language dialog from the menu: OK" read
focus_by_ear ok
press Return
list_part "the lesson list after Change Course Language"

# -- the first lesson: its welcome screen, the help keys, the contact form, a sub-lesson --

begin_section "the first lesson's welcome screen" self
press Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect "utterance say hi-IN $way_on" 30
end_section

begin_section "the help keys: F1, Down, Escape" self
press F1
expect "utterance focus QListWidget /KeyStrokesScreen/" 20
expect "utterance say" 20
listen
press Down
expect "utterance say" 20
listen
press Escape
expect "Keys back after the help keys" 20
expect "utterance say hi-IN $way_on" 30
end_section

begin_section "the contact form by F5" read
press F5
expect "utterance focus AnnouncedField /heading/ContactDolmetScreen/" 20
listen
hear_once "Contact Dolmet Screen"
end_section

begin_section "the contact form: the reason drop-down, Down" read
focus_by_ear ReasonDropdown
press_listening Down
hear_once "App related issue"
end_section

begin_section "the contact form: the reason drop-down, Down again (the lesson search takes the focus)" read
press_listening Down
hear_once "Lesson related issue"
end_section

# The lesson field and its picker speak for themselves.
begin_section "the contact form: a lesson searched and picked" read
focus_by_ear search
press_text 1
press Tab
expect "utterance say hi-IN Selected Lesson 1-" 20
listen
press Return
expect "utterance focus QListWidget /lessons/LessonPickerDialog/" 20
listen
press_listening Down
press Return
expect "utterance say hi-IN Selected Lesson 2-" 20
listen
end_section

begin_section "the contact form: Submit, its alert" read
focus_by_ear description
press_text "The voice is too fast"
focus_by_ear submit
press Return
expect_dialog message/ShowAlertDialog
hear_once "Request Submitted Successfully"
focus_by_ear okay
end_section

begin_section "the contact form's alert: OK, back on the welcome screen" self
press Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect "utterance say hi-IN $way_on" 30
end_section

begin_section "character practice: right answers to the end of the sub-lesson" self
press Return
expect_said "क" 30
press k
expect "utterance focus CharacterPractice /CharacterPractice/" 30
expect_said "क" 30
press k
expect_said "त" 30
press l
expect_said "हा भाग पूर्ण झाला" 30
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
end_section

# -- the key acquaintance --

begin_section "the third lesson's sub-lessons skipped to its key acquaintance" self
to_lesson_row 3
press Return
for _ in 1 2 3 4 5 6; do
  expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
  expect_one_of 30 "utterance say hi-IN $way_on" "utterance say hi-IN हा सराव लवकरच येत आहे" # its keys work from now on
  press_with_shift F2
  expect "*****************" 30
done
end_section

# Its welcome screen goes on to it by itself once it has said its instruction.
begin_section "the key acquaintance: a key heard by its name, Escape found" self
expect "utterance focus KeyAcquaintance /KeyAcquaintance/" 60
expect "utterance say hi-IN Escape कळ शोधून दाबा" 60
listen
press k
expect "utterance say" 20
listen
press Escape
expect "utterance say" 20
listen
end_section

# The lesson's last group is every key of the keyboard, named as it is pressed; only Enter twice
# ends it, and the next lesson's welcome screen follows.
begin_section "the free key exploration: a key named, Enter twice" self
expect "utterance say hi-IN कोणतीही कळ दाबा. संपवण्यासाठी Enter दोनदा दाबा." 60
listen
press l
expect "utterance say" 20
listen
press Return Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 60
expect_one_of 30 "utterance say hi-IN $way_on" "utterance say hi-IN हा सराव लवकरच येत आहे"
end_section

# -- the editing and navigation test, its summary and its certificate --

begin_section "the editing and navigation test" self
to_lesson_row 8
press Return
take_editing_and_navigation_tests
step_name="the editing and navigation test"
end_section

begin_section "the test's summary" self
expect "utterance say en-US Test Score : Good" 30
listen
end_section

begin_section "the certificate's question" read
press Return
expect_dialog question/ConfirmationDialog
hear_once "Would you like to download the certificate now"
focus_by_ear yes
end_section

begin_section "the certificate downloaded, the next lesson's welcome screen" self
press Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 60
expect "utterance say hi-IN $way_on" 30
end_section

# -- the four games --

# A game from the lesson list (the row that begins with its number), started: its first step's
# instruction heard. The games then speak for themselves to their end or to F4 twice.
start_game() {
  local number=$1 screen=$2
  to_lesson_row "$number"
  press Return
  expect "utterance focus QPushButton /start/StartButtonForGames/$screen/" 60
  press Return
  expect "utterance say hi-IN टाईप करा" 30
}

begin_section "the character input game to its result" self
start_game 10 CharacterInputGame
press k
expect_said "क" 20
press Return
expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 20
expect_said "टाईप करा त" 30
press l
expect_said "त" 20
press Return
expect "utterance say en-US Test Score" 30
listen
end_section

for game in "11 CharacterFallingGame" "12 WordInputGame" "13 WordPuzzleGame"; do
  read -r number screen <<<"$game"
  begin_section "the game $screen: its first step, a key" self
  start_game "$number" "$screen"
  listen
  press_listening k
  end_section
done
back_to_list --delay 300 F4 F4
listen

# -- the logout question, and a login --

begin_section "Logout from the menu: the question, Escape answers No" read
open_menu_entry_by_ear 4
expect_dialog question/ConfirmationDialog
hear_once "Are you sure, you want to logout"
press Escape
expect_one_of 30 "utterance focus QToolButton /moreOptions/" "$list_focus"
listen
end_section

begin_section "Logout from the menu: the question" read
open_menu_entry_by_ear 4
expect_dialog question/ConfirmationDialog
hear_once "Are you sure, you want to logout"
end_section

begin_section "the logout: Yes, the login screen" read
focus_by_ear yes
press Return
expect "utterance focus QLineEdit /userName/LoginScreen/" 60
listen
hear_once "Username with star"
end_section

begin_section "a login" read
press_text asha
press_listening Tab
press_text Asha2001
press Return
list_part "the lesson list after a login"

# -- Your Progress with rows, and a row's attempts --

# The lists come late: the line that waits says the screen's title and "Loading", once.
begin_section "Your Progress: its waiting line" read
open_menu_entry_by_ear 5
expect "utterance focus AnnouncedField /loading/Your Progress Screen/" 30
hear_once "Your Progress Screen" Loading
waiting_part "utterance focus QLineEdit /search/Your Progress Screen/" "Your Progress: its rows come"
listen
hear_once "Search by lesson number"
end_section

# The table is read by the screen reader: its first row holds the columns' headings.
begin_section "Your Progress: Tab into the table" read
press Tab
expect "utterance focus QTableWidget /progressTable/" 20
listen
hear_once "Lesson Number"
end_section

begin_section "Your Progress: the cells" read
press_listening Down
press_listening Right
press_listening Right
press_listening Left
end_section

begin_section "Your Progress: a row's Show" read
for _ in 1 2 3; do press_listening Right; done
hear_once "Show"
end_section

begin_section "the attempt details" read
press Return
expect "utterance focus QTableWidget /attemptsTable/" 30
listen
hear_once "Attempt Details Screen"
end_section

begin_section "the attempt details: the cells" read
press_listening Down
press_listening Right
end_section

begin_section "back on Your Progress, back on the lesson list" read
press Escape
expect "utterance focus QTableWidget /progressTable/" 30
listen
back_to_list Escape
listen
end_section

# -- Notifications with rows, a notification's alert --

begin_section "Notifications: its waiting line" read
open_menu_entry_by_ear 6
expect "utterance focus AnnouncedField /loading/Notifications list screen/" 30
hear_once "Notifications list screen" Loading
# The rows are a list named by the screen's title, its first row heard with it.
waiting_part "utterance focus PagedRowList /notifications/" "Notifications: its rows come"
listen
# The newest notification comes first: one of the lessons completed (the server makes one for each).
hear_once "Notifications list screen" "You have completed lesson"
end_section

begin_section "Notifications: Down, End, Home" read
press_listening Down
press_listening End
press_listening Home
end_section

begin_section "Notifications: Shift+Tab to the title and Tab back, the list's row" read
press_listening shift+Tab
press_listening Tab
hear_once "You have completed lesson"
end_section

begin_section "a notification's alert, its title and message when it opens" read
press Return
expect_dialog title/ShowAlertDialog
hear_once "Notification Alert" "You have completed lesson"
end_section

begin_section "the notification's OKAY, back on the list" read
focus_by_ear okay
press Return
expect_one_of 30 "utterance focus PagedRowList /notifications/" "utterance focus AnnouncedField /message/Notifications"
listen
back_to_list Escape
listen
end_section

# -- the contact requests: the list, a request's details, its cancellation --

begin_section "Contact Dolmet: the request list's waiting line" read
open_menu_entry_by_ear 7
expect "utterance focus AnnouncedField /loading/" 30
hear_once "Contact Dolmet Request's List Screen" Loading
waiting_part "utterance focus ActionButton /createRequest/" "Contact Dolmet: the request list's rows come"
listen
hear_once "Create Request"
end_section

# Shift+Tab onto the rows: the list's name, then its row, each part of the row once.
begin_section "the request list: the row" read
press_listening shift+Tab
hear_once "Contact Dolmet Request's List Screen" "R1" pending
end_section

# The title takes the focus: the fields do not say where the learner is.
begin_section "the request's details" read
press Return
expect "utterance focus AnnouncedField /title/Contact Dolmet Request Details Screen/" 30
listen
focus_by_ear reason
hear_once "Contact Dolmet Request Details Screen" "Lesson related issue"
end_section

begin_section "the request's details: its fields" read
focus_by_ear description
focus_by_ear statusBadge
hear_once "The voice is too fast" "pending"
end_section

begin_section "Delete Request, its alert" read
focus_by_ear deleteRequest
press Return
expect_dialog message/ShowAlertDialog
hear_once "Request Cancelled Successfully"
end_section

begin_section "the alert's OK, back on the list" read
focus_by_ear okay
press Return
expect_one_of 30 "utterance focus ActionButton /createRequest/" "utterance focus PagedRowList /contactRequests/"
listen
back_to_list Escape
listen
end_section

# -- the Dubious Keys: their drop-downs' names and values, Save with a row unset, Escape --

begin_section "Set Dubious Keys: the dialog" read
open_menu_entry_by_ear 9
expect_dialog heading/DubiousKeysDialog
hear_once "Dubious Key Row Position"
end_section

begin_section "Dubious Keys: the Delete key's row, its name and value" read
focus_by_ear deleteKeyRow
hear_once "Specify Delete Key Row Position" Select
end_section

# A choice on the closed drop-down is the program's to say: no screen reader hears of it.
begin_section "Dubious Keys: Down on the closed drop-down" read
press_listening Down
hear_once "Row 1"
end_section

begin_section "Dubious Keys: Save with the Backslash key's row unset" read
focus_by_ear save
press_listening Return
hear_once "Please select key position for backslash"
end_section

begin_section "Dubious Keys: Escape closes it" read
press Escape
expect_one_of 30 "utterance focus QToolButton /moreOptions/" "$list_focus"
listen
end_section

# -- the profile, the change of PIN --

begin_section "Edit Profile" read
open_edit_profile_by_ear
end_section

begin_section "Edit Profile: the drop-downs with their values" read
focus_by_ear date Down
focus_by_ear month Down
focus_by_ear year Down
focus_by_ear GenderDropDown Down
focus_by_ear StateDropDown Down
hear_once 05 Jun 2001 Female "Madhya Pradesh"
end_section

begin_section "the change-PIN screen" read
focus_by_ear changePassword Down
press Return
expect "utterance focus AnnouncedField /heading/ChangePasswordScreen/" 30
listen
hear_once "Change Password Screen"
end_section

begin_section "the change-PIN screen: the PINs, Change Password" read
focus_by_ear pin
press_text Asha2002
focus_by_ear confirmPin
press_text Asha2002
focus_by_ear changePassword
press Return
expect_dialog title/ShowAlertDialog
hear_once Alert "$not_offered"
end_section

begin_section "the change-PIN alert's Okay, back on the lesson list" read
focus_by_ear okay
press_listening Return
# Escape leaves the change-PIN screen for Edit Profile, and Edit Profile for the list.
press Escape
expect "/EditProfileScreen/MyApp/" 30
listen
back_to_list Escape
listen
end_section

# -- the program's speech on time over the whole road --

step "the program's speech on time"
split_heard
read -r count p95 worst < <(speech_delays "$work/heard-by-client" "$road_began")
echo "the program's speech started after it asked: p95 $p95 s, worst $worst s, of $count utterances"
fault=$( (speech_started_promptly "$work/heard-by-client" "$road_began" "$p95_delay" "$worst_delay") 2>&1) \
  || problems+=("$fault")

parts_passed
echo "Orca road over every screen passed"
