#!/usr/bin/env bash
# The end of the program at the moments a learner or the desktop may close it, in a real window
# (Xvfb with Openbox) in a desktop session, against the local content server serving a generated
# course of LESSONS lessons (the first download benchmark writes it; the road is skipped, exit
# code 77, without it):
#
#   tests/real_window/program_end_road.sh BUILD_FOLDER [LESSONS] [PADDING_MB]
#
# SIGTERM and Alt+F4 while the first download saves its lessons; SIGTERM and Alt+F4 with the right/wrong
# picture of a wrong answer up in the first lesson's game; Alt+F4 and SIGTERM with the logout
# question open; a lesson table found damaged (the list says a restart helps, tries no download,
# and Enter closes; the next start sets the file aside and downloads); SIGTERM and Alt+F4 while the
# check of every page runs over a database of PADDING_MB megabytes more.
# Each end is timed from the signal or the key to the process's exit and printed; the road fails
# when the exit status is not 0 (a crash on the way out) or an end takes longer than KORUMBELA_END_BOUND_MS (4000: the 2 s bound with room for a busy
# machine). After each close in the import the next start downloads the course anew and, the third
# time, imports it whole; after each close on the logout question the learner is still signed in.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)
# Enough that the signal, sent at the save's first line, comes before its commit.
lessons=${2:-300}
# The check of a file just written reads it from memory: 300 MB were checked before the signal.
padding_mb=${3:-1500}

writer="$build/benchmarks/first_download_benchmark"
if [ ! -x "$writer" ]; then
  echo "no $writer to write the course with (build with KORUMBELA_BENCHMARKS=ON): skipped"
  exit 77
fi

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"

database="$work/data/support/korumbela_database_client_release_2"
# Twice the 2 s a quiet machine must keep, for a busy one.
bound_ms=${KORUMBELA_END_BOUND_MS:-4000}
ends=()

# Sends the signal or presses the key, waits for the program's end and checks the bound; the
# time goes into the summary.
timed_end() {
  local how=$1 what=$2 start ended ms
  start=$(date +%s%N)
  case "$how" in
  SIGTERM) kill -TERM "$app_pid" ;;
  alt+F4) xdotool key --clearmodifiers alt+F4 ;;
  esac
  ended_within $((30 * patience)) "$app_pid" || fail "$what: not ended $((30 * patience)) s after $how"
  ended=$(date +%s%N)
  local status=0
  wait "$app_pid" 2>/dev/null || status=$?
  app_pid=
  [ "$status" = 0 ] || fail "$what: exit status $status after $how; the log's end: $(tail -n 5 "$work/app.log")"
  ms=$(((ended - start) / 1000000))
  ends+=("$what, $how: $ms ms")
  echo "$what: ended $ms ms after $how"
  [ "$ms" -le "$bound_ms" ] || fail "$what: ended $ms ms after $how (bound $bound_ms ms)"
}

lessons_stored() {
  python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute(
    "SELECT count(*) FROM lesson_table WHERE course_language_id = '"'MR'"'").fetchone()[0])' "$database"
}

# The first download has begun the lessons' save: its first line. The recordings are unpacked
# before it, so the save may commit before its first percentage is due; the signal goes at once.
in_the_lesson_save() {
  expect "Save Lesson Data - Isolate works" 600
  expect "Total Data is" 60
}


step_name="the course and the server"
QT_QPA_PLATFORM=offscreen "$writer" --write-course "$work/course" $(((lessons + 24) / 25)) >/dev/null || fail "the course was not written"
start_display
start_session_bus with-keyring
start_server --course "$work/course" --media "$build/sample_media"

step_name="SIGTERM while the first download saves the lessons"
start_app
expect "utterance focus" 40
sign_up
choose_course_language 1
in_the_lesson_save
timed_end SIGTERM "the lessons' save"
new_lines | grep -aqF "The content transaction was dropped before its commit" || fail "the import did not end unkept"
[ "$(lessons_stored)" = 0 ] || fail "lessons of a cut import were kept"

step_name="Alt+F4 while the next start saves them"
start_app
in_the_lesson_save
timed_end alt+F4 "the lessons' save"
[ "$(lessons_stored)" = 0 ] || fail "lessons of a cut import were kept"

step_name="the start after that imports the course whole"
start_app
expect "utterance focus QListWidget /lessons/LessonListScreen/" 900
expect_first_row_after_import
[ "$(lessons_stored)" = "$((((lessons + 24) / 25) * 25))" ] || fail "the course is not whole: $(lessons_stored) lessons"

# The screens' ends may still reach the dialogs port: the navigator and the port are whole then.
# The generated course's first lesson opens its game: a wrong answer, with its picture up.
for how in SIGTERM alt+F4; do
  step_name="$how with a wrong answer's picture up"
  if [ -z "$app_pid" ]; then
    start_app
    expect "utterance focus QListWidget /lessons/LessonListScreen/" 120
  fi
  key Return
  expect "utterance focus QPushButton /start/" 30
  key Return
  expect "utterance say" 30
  key j
  key Return
  expect "utterance focus ShowRightWrongDialog /ShowRightWrongDialog/" 30
  timed_end "$how" "the wrong answer's picture"
done
start_app
expect "utterance focus QListWidget /lessons/LessonListScreen/" 120

step_name="Alt+F4 with the logout question open"
open_menu_entry 4
expect 'utterance focus AnnouncedField /question/ConfirmationDialog/MyApp/ "Are you sure, you want to logout"' 20
timed_end alt+F4 "the logout question"
grep -aqF "Asked to close the window while a dialog is open: closing" "$work/app.log" || fail "the close is not in the log"

step_name="SIGTERM with the logout question open"
start_app
expect "utterance focus QListWidget /lessons/LessonListScreen/" 120
open_menu_entry 4
expect 'utterance focus AnnouncedField /question/ConfirmationDialog/MyApp/ "Are you sure, you want to logout"' 20
timed_end SIGTERM "the logout question"
start_app
expect "utterance focus QListWidget /lessons/LessonListScreen/" 120
stop_app

step_name="a lesson table found damaged: a restart is what helps"
python3 - "$database" <<'PY'
import sqlite3, sys
path = sys.argv[1]
db = sqlite3.connect(path)
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
root = db.execute("SELECT rootpage FROM sqlite_master WHERE name = 'lesson_table'").fetchone()[0]
size = db.execute("PRAGMA page_size").fetchone()[0]
db.close()
with open(path, "r+b") as f:
    f.seek((root - 1) * size)
    f.write(bytes(size))
PY
downloads=$(grep -c "GET /api/v2/dictionary/lessons" "$work/server.log" || true)
start_app
# The alert of the damaged file first (the list's own words would be cut by it), then the list's.
expect "utterance say en-US The lessons and progress on this computer are damaged. Nothing more is saved" 120
key Return
expect "utterance say en-US The lessons cannot be saved: the lessons and progress on this computer are damaged" 30
key Return
wait_for 20 has_line "Closed to set the damaged database file aside: closing" || fail "Enter did not close the program"
ended_within $((30 * patience)) "$app_pid" || fail "not ended after Enter"
app_pid=
[ "$(grep -c "GET /api/v2/dictionary/lessons" "$work/server.log" || true)" = "$downloads" ] || fail "a download was tried"
start_app
expect "utterance say en-US The lessons and progress on this computer were damaged. They were set aside" 60
key Return
expect "utterance focus QListWidget /lessons/LessonListScreen/" 900
stop_app

step_name="SIGTERM while the check of every page runs"
python3 - "$database" "$padding_mb" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE IF NOT EXISTS road_padding (x BLOB)")
for _ in range(int(sys.argv[2])):
    db.execute("INSERT INTO road_padding VALUES (randomblob(1000000))")
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
PY
start_app
expect "The check of every page of the database file begins" 60
timed_end SIGTERM "the check of every page ($padding_mb MB more)"
new_lines | grep -aqF "The check of every page of the database file was stopped" || fail "the check was not stopped"
[ ! -e "$database.damaged-found" ] || fail "a stopped check marked the file"

step_name="Alt+F4 while the next start checks every page again"
start_app
expect "The check of every page of the database file begins" 60
timed_end alt+F4 "the check of every page ($padding_mb MB more)"
new_lines | grep -aqF "The check of every page of the database file was stopped" || fail "the check was not stopped"
[ ! -e "$database.damaged-found" ] || fail "a stopped check marked the file"

printf '%s\n' "${ends[@]}"
echo "program end road: passed"
