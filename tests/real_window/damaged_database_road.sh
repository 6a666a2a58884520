#!/usr/bin/env bash
# A damaged database file between two runs, tried in a real window (Xvfb with Openbox) on a bare
# machine (no session bus), against the local content server.
#
#   tests/real_window/damaged_database_road.sh BUILD_FOLDER
#
# The roads: a file whose configuration table has a zeroed page (the opening reads none of it):
# the check after the first frame finds it, the learner hears so once, the splash has come
# first, the mark is beside it and the file is as it was once the program has ended; the next start moves it
# aside (kept as it was) and says so, and the start after that says nothing. Then a file cut to one
# byte: moved aside and announced, not written over. Every wait has a limit.
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"

support="$work/data/support"
database="$support/korumbela_database_client_release_2"
in_use="The lessons and progress on this computer are damaged. Nothing more is saved to them now."
moved_aside="The lessons and progress on this computer were damaged. They were set aside and a new store was made"
splash="utterance focus"

# The file and its write-ahead log, when there is one.
sums() { local f; for f in "$1" "$1-wal"; do [ ! -e "$f" ] || cat "$f"; done | sha256sum | cut -d' ' -f1; }
checksum() { sums "$database"; }
asides() { find "$support" -maxdepth 1 -name 'korumbela_database_client_release_2.damaged-2*' ! -name '*-wal' ! -name '*-shm' | wc -l; }

step_name="the display and the server"
start_display
no_session_bus
start_server

step_name="a first start makes the file"
start_app
expect "$splash" 60
stop_app
[ -s "$database" ] || fail "no database file was made"

step_name="a configuration table of many pages, one of them zeroed"
python3 - "$database" <<'PY'
import sqlite3, sys
path = sys.argv[1]
db = sqlite3.connect(path)
db.executemany(
    "INSERT INTO other_master_configuration_table (server_id, created_at, updated_at, common_test_image, "
    "course_language_id, lesson_locked) VALUES (?, 'null', 'null', ?, 'MR', 0)",
    [(str(7000 + i), "picture" * 40) for i in range(400)])
db.commit()
db.execute("PRAGMA wal_checkpoint(TRUNCATE)")
db.close()
db = sqlite3.connect(path)
root = db.execute("SELECT rootpage FROM sqlite_master WHERE name = 'other_master_configuration_table'").fetchone()[0]
size = db.execute("PRAGMA page_size").fetchone()[0]
# A leaf below the root: the root's first child, from its interior cell.
with open(path, "rb") as f:
    f.seek((root - 1) * size)
    page = f.read(size)
assert page[0] == 5, "the table fits one page"
first_cell = int.from_bytes(page[12:14], "big")
leaf = int.from_bytes(page[first_cell:first_cell + 4], "big")
db.close()
with open(path, "r+b") as f:
    f.seek((leaf - 1) * size)
    f.write(bytes(size))
PY
before=$(checksum)

step_name="the check after the first frame finds the damaged page"
start_app
expect "$splash" 60
expect "utterance say en-US $in_use" 120
wait_for 10 test -s "$database.damaged-found" || fail "no mark beside the damaged file"
grep -aq "The database file is damaged: " "$work/app.log" || fail "the damage is not in the log"
[ "$(asides)" = 0 ] || fail "moved aside while in use"
stop_app
# Once the program has ended: its write-ahead log may hold pages it read and wrote back unchanged.
[ "$(checksum)" = "$before" ] || fail "the damaged file was changed"
[ "$(grep -acF "utterance say en-US $in_use" "$work/app.log")" = 1 ] || fail "told more than once"

step_name="the next start moves it aside and says so"
start_app
expect "utterance say en-US $moved_aside" 60
[ "$(asides)" = 1 ] || fail "not moved aside"
[ ! -e "$database.damaged-found" ] || fail "the mark is still there"
aside=$(find "$support" -maxdepth 1 -name 'korumbela_database_client_release_2.damaged-2*' ! -name '*-wal' ! -name '*-shm')
[ "$(sums "$aside")" = "$before" ] || fail "the file aside is not as it was"
stop_app

step_name="the start after that says nothing of it"
start_app
expect "$splash" 60
# A closing program waits for the check, so its verdict is in the log once the program has ended.
stop_app
! new_lines | grep -aqF "$moved_aside" || fail "told again"
! new_lines | grep -aq "The database file is damaged" || fail "a clean file was found damaged"

step_name="a file cut to one byte"
rm -f "$database-wal" "$database-shm"
printf 'S' >"$database"
start_app
expect "utterance say en-US $moved_aside" 60
[ "$(asides)" = 2 ] || fail "the one-byte file was not moved aside"
stop_app
echo "damaged database road: passed"
