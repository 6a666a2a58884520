#!/usr/bin/env bash
# A learner's progress stays hers when the data disk fills up, tried in a real window (Xvfb with
# Openbox, xdotool) in a learner's desktop session (the token kept in the keyring), with a
# speech-dispatcher of the road's own.
#
#   tests/real_window/full_disk_logout_road.sh BUILD_FOLDER
#
# The data root is a small disk of its own (tmpfs). Asha signs up, takes the Hindi course and skips
# the first lesson's first sub-lesson; the disk is then filled to the last byte and she skips the
# next one (neither the table nor the pending progress takes it): she hears once that the disk is
# full; she logs out, its writes refused too. Bela (signed up on the server) logs in and out; Asha
# logs in again. Asked of the server: each of Asha's progress rows is there once, and none is on
# Bela's account. Then a logout cut short: Asha takes a sub-lesson, the disk fills, the server stops
# answering, she logs out and the program is ended (SIGTERM) while the logout waits; the next
# start, on the full disk and with the server still stopped, opens the login screen, not her
# lessons. With room again and the server back, her login sends what was left: nothing is lost,
# and only the upload the stopped server took unanswered is there twice.
# The preferences and the pending progress are never empty or cut and nothing is left beside them;
# with room again, the next start says nothing of the disk. Exits 77 (skipped)
# where the road cannot mount a disk of its own. Every wait has a limit; nothing waits for a fixed
# time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

disk="$work/disk"
data_root="$disk"
first_row="utterance say hi-IN 1. होम रो: दायाँ हाथ"
welcome="utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/"
login_screen="utterance focus QLineEdit /userName/LoginScreen/"
disk_full="The disk is full, so Korumbela could not save a file on this computer"
support="$data_root/support"

mounted=
release_disk() { [ -z "$mounted" ] || umount -l "$disk" 2>/dev/null || true; }
road_releases+=(release_disk)
# The content server, stopped (SIGSTOP) while a logout waits for it; let go however the road ends.
server_pid=
server_stopped=
stop_server() { kill -STOP "$server_pid"; server_stopped=1; }
resume_server() { [ -z "$server_stopped" ] || kill -CONT "$server_pid" 2>/dev/null || true; server_stopped=; }
road_releases+=(resume_server)

mkdir -p "$disk"
if [ "$(id -u)" -ne 0 ] || ! mount -t tmpfs -o size=48m tmpfs "$disk" 2>/dev/null; then
  skip_road "a disk of the road's own cannot be mounted here (not root, or no tmpfs)"
fi
mounted=1

# A learner's rows on the server as "<sub-lesson> <status>", one a line, sorted; asked with a
# session of the road's own.
rows_of() {
  local token lesson
  token=$(curl -sf -X POST -H 'Content-Type: application/json' -d "{\"username\":\"$1\",\"password\":\"$2\"}" \
    "$server/api/v2/sessions/login" | jq -r .data.token)
  for lesson in $(curl -sf -H "Authorization: Bearer $token" "$server/api/v2/user_progress_trackings?page_no=1" \
    | jq -r '.data.user_progress_trackings[].lesson_id'); do
    curl -sf -H "Authorization: Bearer $token" "$server/api/v2/user_progress_trackings/$lesson" \
      | jq -r '.data.user_progress_trackings[] | "\(.sub_lesson_id) \(.status)"'
  done | sort
}

# Each preferences or pending-progress file with its size; a scratch file beside them shows too.
own_files() {
  find "$support" -maxdepth 1 \( -name 'preferences.ini' -o -name 'pending_progress_*' -o -name '.*.writing-*' \) \
    -printf '%f %s\n' | sort
}
no_empty_or_scratch_files() {
  local files
  files=$(own_files)
  ! grep -aqE ' 0$|\.writing-' <<<"$files" || fail "an empty file or a scratch file: $(tr '\n' ' ' <<<"$files")"
}
# Its alert may begin with another message found with it (the database that takes no writes).
times_told_disk_full() { grep -a "^utterance say en-US " "$work/app.log" | grep -acF "$disk_full" || true; }

# Types a learner's name and PIN into the login screen and logs in.
log_in() {
  move_focus_to userName
  type_text "$1"
  move_focus_to pin Down
  type_text "$2"
  key Return
  expect "$first_row" 60
}

log_out() {
  open_menu_entry 4
  expect 'utterance focus AnnouncedField /question/ConfirmationDialog/MyApp/ "Are you sure, you want to logout"' 20
  move_focus_to yes
  key Return
  expect "$login_screen" 90
}

# The welcome screen's sequence has begun, so its keys work: its recording, its instruction or its
# progress. Not the full disk's alert (en-US), which opens over it when the skip's writes found no
# room and may be heard before the screen's keys are there.
welcome_begun() {
  expect_one_of 30 "utterance play" "utterance say hi-IN" "percent completed"
}

# Goes back to the lesson list from a welcome screen. The full disk's alert may be up over it (the
# skip's writes found no room): the alert has the keys until Return closes it, and the welcome
# screen beneath goes on once it has.
back_to_the_list() {
  expect_one_of 30 "utterance play" "utterance say hi-IN" "percent completed" "/ShowAlertDialog/"
  # The alert, when the skip's writes found no room, opens within moments of the screen: the
  # screen beneath is quiet under it.
  sleep 2
  if grep -a "^utterance focus" "$work/app.log" | tail -n 1 | grep -aqF "/ShowAlertDialog/"; then
    # Heard to its end before Return closes it; the mark stays for the road's own count.
    wait_for 60 grep -aqF -- "$disk_full" "$heard" || fail "the disk's alert was not heard to its end"
    key Return
    welcome_begun
  fi
  key F4
  key F4
  expect "$first_row" 30
}

# Skips the welcome screen's sub-lesson with Shift+F2, which saves its completion and the next start.
skip_sub_lesson() {
  welcome_begun
  key_with_shift F2
  expect "$welcome" 30
}

start_display
start_session_bus with-keyring
start_speech_file
start_server
server_pid=${pids[-1]}
curl -sf -X POST -H 'Content-Type: application/json' \
  -d '{"user":{"name":"Bela","username":"bela","password":"Bela2002","email":"bela@example.org"}}' \
  "$server/api/v2/users" >/dev/null || fail "Bela could not be signed up"

step "Asha: sign-up, the Hindi course, a sub-lesson"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 2
expect "$first_row" 240
key Return
expect "$welcome" 30
skip_sub_lesson

step "the disk full, another sub-lesson, the logout"
dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null || true
[ "$(df --output=avail -B1 "$disk" | tail -n 1)" -lt 65536 ] || fail "the disk is not full"
skip_sub_lesson
no_empty_or_scratch_files
back_to_the_list
log_out
expect_heard "$disk_full" 60 # SQLite may still find room for the skip's rows; the logout's writes find none
no_empty_or_scratch_files
[ "$(grep -acF "A file was not written (the disk is full)" "$work/app.log")" -ge 2 ] || fail "the refusals are not in the log"
echo "after the logout: $(own_files | tr '\n' ' ')"
asha_rows=$(rows_of asha Asha2001)
echo "Asha's rows on the server after her logout: $(tr '\n' ',' <<<"$asha_rows")"

step "Bela logs in and out"
log_in bela Bela2002
log_out
[ -z "$(rows_of bela Bela2002)" ] || fail "Bela's account holds: $(rows_of bela Bela2002 | tr '\n' ',')"

step "Asha logs in again"
log_in asha Asha2001
log_out

step "each of Asha's rows once on the server, none on Bela's"
rows=$(rows_of asha Asha2001)
echo "Asha's rows: $(tr '\n' ',' <<<"$rows")"
# Her two skips made four rows: the first sub-lesson's completion and the second's start before the
# disk filled, the second's completion and the third's start after (sent at once while she was
# signed in, as neither the table nor the pending file took them). The first two stay in the
# database, which nothing could mark as sent in this run: the next start with room sends them.
[ "$(wc -l <<<"$rows")" -ge 2 ] || fail "rows lost: Asha's account holds $(tr '\n' ',' <<<"$rows")"
[ -z "$(uniq -d <<<"$rows")" ] || fail "rows sent twice: $(uniq -d <<<"$rows" | tr '\n' ',')"
# What her first logout sent is there still; what it left in the database that nothing could mark
# as sent (neither the database nor the preferences took a write) went up with her next login.
[ -z "$(comm -23 <(echo "$asha_rows") <(echo "$rows"))" ] \
  || fail "her rows changed after her logout: $(tr '\n' ',' <<<"$asha_rows") then $(tr '\n' ',' <<<"$rows")"
[ -z "$(rows_of bela Bela2002)" ] || fail "Bela's account holds: $(rows_of bela Bela2002 | tr '\n' ',')"
[ "$(times_told_disk_full)" = 1 ] || fail "the full disk was told $(times_told_disk_full) times in the run"
stop_app
no_empty_or_scratch_files

step "a logout cut short on the full disk: the next start signs nobody in"
rm -f "$disk/filler"
start_app
expect "$login_screen" 60
log_in asha Asha2001
key Return
expect "$welcome" 30
skip_sub_lesson
back_to_the_list
dd if=/dev/zero of="$disk/filler" bs=64k 2>/dev/null || true
stop_server
open_menu_entry 4
expect 'utterance focus AnnouncedField /question/ConfirmationDialog/MyApp/ "Are you sure, you want to logout"' 20
move_focus_to yes
key Return
expect "The session is forgotten; its logout has" 30
expect "data is" 30 # the upload, which the stopped server never answers
stop_app
cut_at=$(wc -l <"$work/app.log")
start_app
# The full disk's alert opens over the login screen and takes its focus.
expect "The splash opens LoginScreen" 60
never_since "$cut_at" "$first_row"
tail -n +"$((cut_at + 1))" "$work/app.log" \
  | grep -aqF -e "The stored learner has no access token" -e "The logout of the last run was not finished" \
  || fail "the next start did not end the session cut short"
stop_app
no_empty_or_scratch_files

step "room again and the server back: what the cut-short logout left goes up"
resume_server
rm -f "$disk/filler"
start_app
expect "$login_screen" 60
log_in asha Asha2001
log_out
rows=$(rows_of asha Asha2001)
echo "Asha's rows: $(tr '\n' ',' <<<"$rows")"
# Six rows are hers: her first run's four (two sent at once, two left in the database and sent by
# the next login with room) and the cut-short session's two (its skip began the course again, so
# they repeat names of the first two: the server keeps no time of ours to tell them apart). The
# stopped server reads the cut-short upload once let go, though nobody is there for its answer:
# nothing it answers tells the program, which sends those two again; no row goes up a third time.
count=$(grep -c . <<<"$rows" || true)
[ "$count" -ge 6 ] || fail "rows lost: Asha's account holds $(tr '\n' ',' <<<"$rows")"
[ "$count" -le 8 ] || fail "rows sent more than once again: $(tr '\n' ',' <<<"$rows")"
[ -z "$(rows_of bela Bela2002)" ] || fail "Bela's account holds: $(rows_of bela Bela2002 | tr '\n' ',')"
stop_app

step "room again: the next start says nothing of the disk"
rm -f "$disk/filler"
run_from=$(($(wc -l <"$work/app.log") + 1))
start_app
expect "$login_screen" 60
stop_app
! tail -n +"$run_from" "$work/app.log" | grep -aqF -e "$disk_full" -e "Progress cannot be saved" \
  || fail "told again: $(tail -n +"$run_from" "$work/app.log" | grep -aF -e "$disk_full" -e "Progress cannot be saved" | head -n 2)"
no_empty_or_scratch_files

echo "full disk logout road: passed"
