#!/usr/bin/env bash
# A database file that takes no writes, tried in a real window (Xvfb with Openbox, xdotool) in a
# learner's desktop session (the token kept in the keyring over restarts), with a speech-dispatcher
# of the road's own whose voice writes what it has said (speech_file.sh).
#
#   tests/real_window/unwritable_database_road.sh BUILD_FOLDER
#
# A learner signs up, takes the Hindi course and starts its first lesson. The file is then made
# immutable (chattr +i; without the right to, as a learner who is not root: its write permission
# taken away). The next start: the alert "Progress cannot be saved on this computer…" is heard in
# full, once; Enter closes it; the lesson list reads; the first lesson's welcome screen saves its
# start and Shift+F2 skips the sub-lesson: the file keeps its one row, and the learner's pending
# progress holds the rows the lesson wrote. The file made writable again, the start after that
# says nothing of it. Exits 77 (skipped) where the file cannot be made unwritable. Every wait has a
# limit; nothing waits for a fixed time.
set -euo pipefail

# shellcheck source=road_with_voice.sh
source "$(dirname "$0")/road_with_voice.sh"

support="$work/data/support"
database="$support/korumbela_database_client_release_2"
cannot_save="Progress cannot be saved on this computer"
first_row="utterance say hi-IN 1. होम रो: दायाँ हाथ"

# The progress rows of the database file, read without writing to it.
progress_rows() {
  python3 -c 'import sqlite3, sys
print(sqlite3.connect("file:" + sys.argv[1] + "?mode=ro", uri=True).execute("SELECT count(*) FROM user_progress_table").fetchone()[0])' \
    "$database" 2>/dev/null || echo none
}
rows_are() { [ "$(progress_rows)" = "$1" ]; }

# Where the file cannot be made unwritable (root, on a file system without chattr +i), the road
# has nothing to show: it is skipped before it starts anything.
if [ "$(id -u)" -eq 0 ] && ! can_make_immutable; then
  skip_road "root cannot make a file immutable here (no chattr +i on this file system)"
fi

start_display
start_session_bus with-keyring
start_speech_file
start_server

step "sign-up, the Hindi course, the first lesson's start"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 2
expect "$first_row" 240
key Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
wait_for 20 rows_are 1 || fail "the start of the lesson was not saved: $(progress_rows) rows"
stop_app
rows_before=$(progress_rows)

step "the file made unwritable"
immutable=
if make_immutable "$database"; then
  immutable=1
  echo "the database file is immutable (chattr +i)"
else
  chmod a-w "$database"
  echo "the database file has no write permission"
fi

step "a start: told once that progress cannot be saved"
heard_mark=$(wc -l <"$heard")
start_app
expect "utterance say en-US $cannot_save" 60
expect_heard "$cannot_save" 30
echo "heard: $(grep -aF "$cannot_save" "$heard")"
key Return
expect "$first_row" 60

step "the first lesson: its start and a skipped sub-lesson are kept aside"
key Return
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
expect "utterance play" 30 # its sequence has begun: its keys work
key_with_shift F2
expect "utterance focus WelcomeToSubLEssonScreen /WelcomeToSubLEssonScreen/" 30
wait_for 20 pending_at_least 3 \
  || fail "the pending progress holds $(pending_rows) rows, not the lesson's start, its completion and the next start"
stop_app
[ "$(progress_rows)" = "$rows_before" ] || fail "the database has $(progress_rows) progress rows, it had $rows_before"
[ "$(grep -acF "utterance say en-US $cannot_save" "$work/app.log")" = 1 ] || fail "told more than once"
[ "$(grep -acF "$cannot_save" "$heard")" = 1 ] || fail "heard more than once"
grep -aq "The database file cannot be written" "$work/app.log" || fail "the reason is not in the log"
jq -e 'map(.status) | index("completed") != null' "$(pending_file)" >/dev/null || fail "no completed row kept"
echo "kept aside: $(jq -c 'map(.sublesson_id + " " + .status)' "$(pending_file)")"

step "writable again: the start after that says nothing of it"
if [ -n "$immutable" ]; then make_writable "$database"; else chmod u+w "$database"; fi
start_app
expect "$first_row" 60
stop_app
! new_lines | grep -aqF "$cannot_save" || fail "told again"
[ "$(pending_rows)" -ge 3 ] || fail "the kept rows are gone before a login sent them"

echo "unwritable database road: passed"
