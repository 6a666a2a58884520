#!/usr/bin/env bash
# The first content download, again and again, as a learner's desktop meets it: each run a new
# learner signs up on a fresh server and data folder, chooses the course language, and the
# downloaded list must take the focus and speak its first row. Prints how many runs in a row kept it.
#
#   tests/real_window/first_download_loop.sh BUILD_FOLDER [RUNS] [SESSION]
set -euo pipefail

build=$(cd "${1:?the build folder}" && pwd)
runs=${2:-20}
session=${3:-desktop}

# shellcheck source=road_frame.sh
source "$(dirname "$0")/road_frame.sh"
# shellcheck source=window_driver.sh
source "$(dirname "$0")/window_driver.sh"

start_display
case "$session" in
desktop) start_session_bus with-keyring ;;
bare) no_session_bus ;;
*) fail "unknown session: $session (desktop or bare)" ;;
esac

for run in $(seq 1 "$runs"); do
  step_name="run $run"
  start_server
  server_pid=${pids[-1]}
  data_root="$work/data-$run"
  start_app
  expect "utterance focus" 40
  sign_up
  choose_course_language 1
  expect "utterance focus QListWidget /lessons/LessonListScreen/" 240
  expect_first_row_after_import
  key Down
  expect_spoken "2. " 20
  stop_app
  kill "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  unset 'pids[-1]'
  echo "run $run: the list kept the focus and spoke row 1"
done
echo "$runs runs in a row: the first download kept the focus on the list"
