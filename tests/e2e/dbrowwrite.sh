#!/usr/bin/env bash
# A cell edit on the database page writes exactly the row shown, under a
# virtual X server, from an empty settings folder: the database's own
# settings show dates in German style in the Asia/Kolkata zone, and a
# project whose .env points DATABASE_URL at it opens from the start page;
# the App Manager's Database item opens the page. The grid shows the
# timestamp key in ISO form in UTC and its header says so; a double click on the row's note, typing
# and Enter write it to that row, which psql reads; an edit saved after the
# row was deleted behind the page's back says so and writes nothing; a row
# added behind its back shows after a click on the Reload beside that
# message, and a change after F5, with the edit kept (screenshots of each).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbrowwrite.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbrowwrite.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbrowwrite.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbrowwrite.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql postgres "alter database shop set datestyle = 'German'; alter database shop set timezone = 'Asia/Kolkata'" \
  >/dev/null || fail "the database's settings could not be made"
sql shop "create table events (at timestamptz primary key, note text);
  insert into events values ('2024-07-01 12:00:00+05:30', 'start')" >/dev/null || fail "the table could not be made"

start_xvfb 404 473 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
printf '{ "name": "shop", "dependencies": { "pg": "^8" } }\n' >"$project/package.json"
printf 'DATABASE_URL=postgres://postgres:%s@127.0.0.1:%s/shop?sslmode=disable\n' "$password" "$port" >"$project/.env"

start_program
open_project_by_load "$project"
open_database_page
wait_for 30 view_shows "Connected" || fail "the page did not connect: $(cat "$(view_dump)")"
wait_for 20 view_shows "start" || fail "the table's rows do not show: $(cat "$(view_dump)")"
view_shows "2024-07-01 06:30:00+00" || fail "the key is not shown in ISO form in UTC: $(cat "$(view_dump)")"
grep -qF -- "at  timestamptz  · UTC" "$(view_dump)" || fail "the column does not say its times are in UTC: $(cat "$(view_dump)")"
import -window root "$work/rows.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/rows.png" ]] || fail "the screenshot is empty"

view_has() { grep -qF -- "$1" "$(view_dump)" 2>/dev/null; }
edit_open() { view_shows "Save" && view_shows "Cancel"; }
# edit_cell TEXT: a double click on the cell that shows TEXT opens its edit.
edit_cell() {
  local try x y X Y WIDTH HEIGHT SCREEN WINDOW
  for try in 1 2 3; do
    read -r x y <<<"$(view_where "$1")"
    [[ -n "$x" ]] || fail "the grid shows no $1: $(cat "$(view_dump)")"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + x)) $((Y + y))
    sleep 0.2
    xdotool click --repeat 2 --delay 120 1
    wait_for 5 edit_open && return 0
  done
  fail "a double click on $1 opened no edit: $(cat "$(view_dump)")"
}

# Each step waits for the frame that saw it (the views rewrite their dump
# once a frame): the field has its focus before Ctrl+A, and Enter comes in a
# frame after the last typed character.
with_frame() {
  local seen
  seen=$(stat -c %.9Y "$(view_dump)")
  "$@"
  redrawn() { [[ "$(stat -c %.9Y "$(view_dump)")" != "$seen" ]]; }
  wait_for 5 redrawn
}
# type_and_enter TEXT: replaces the open edit's text and presses Enter.
type_and_enter() {
  with_frame xdotool key --window "$window" End
  with_frame xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 40 "$1"
  with_frame xdotool key --window "$window" End
  with_frame xdotool key --window "$window" End
  xdotool key --window "$window" Return
}

# The shown key finds its row.
edit_cell "start"
type_and_enter "begun"
written() { [[ "$(sql shop "select note from events")" == "begun" ]]; }
wait_for 20 written || fail "the edit did not land in its row: $(sql shop "select * from events") $(cat "$(view_dump)")"
wait_for 20 view_shows "1 row updated" || fail "the page did not say the row was updated: $(cat "$(view_dump)")"
wait_for 20 view_shows "begun" || fail "the grid does not show the new value: $(cat "$(view_dump)")"
import -window root "$work/written.png" 2>/dev/null || fail "no screenshot could be taken"
toast_gone() { ! view_shows "1 row updated"; }
wait_for 20 toast_gone || fail "the toast that said the row was updated did not go: $(cat "$(view_dump)")"

# The row goes behind the page's back while its edit is open.
edit_cell "begun"
sql shop "delete from events" >/dev/null || fail "the row could not be deleted"
type_and_enter "late"
gone() { view_has "The row changed or is gone since it was read: nothing was written. Reload to see it now."; }
wait_for 20 gone || fail "a write to a deleted row did not say so: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from events")" == "0" ]] || fail "the write to a deleted row made a row"
view_shows "1 row updated" && fail "a write that changed no row was counted as done: $(cat "$(view_dump)")"
import -window root "$work/gone.png" 2>/dev/null || fail "no screenshot could be taken"

# Rows made behind the page's back show once the page reads them again; the
# edit and its message stay until the user lets them go.
sql shop "insert into events values ('2024-07-02 09:00:00+00', 'fresh')" >/dev/null || fail "the row could not be added"
view_shows "fresh" && fail "the grid showed a row added behind its back before any reload: $(cat "$(view_dump)")"
reload_at=$(grep -- " Reload\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
[[ -n "$reload_at" ]] || fail "no Reload shows beside the message: $(cat "$(view_dump)")"
click_view $reload_at
wait_for 20 view_shows "fresh" || fail "a click on Reload did not show the row added behind the page's back: $(cat "$(view_dump)")"
view_shows "2024-07-02 09:00:00+00" || fail "the added row's key does not show: $(cat "$(view_dump)")"
gone || fail "the reload dropped the message of the kept edit: $(cat "$(view_dump)")"
edit_open || fail "the reload dropped the kept edit: $(cat "$(view_dump)")"
import -window root "$work/reloaded.png" 2>/dev/null || fail "no screenshot could be taken"
sql shop "update events set note = 'renewed'" >/dev/null || fail "the row could not be changed"
with_frame xdotool key --window "$window" F5
wait_for 20 view_shows "renewed" || fail "F5 did not show the row changed behind the page's back: $(cat "$(view_dump)")"
view_shows "fresh" && fail "the grid still shows the row's old note after F5: $(cat "$(view_dump)")"
edit_open || fail "F5 dropped the kept edit: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from events")" == "1" ]] || fail "a reload wrote to the table: $(sql shop "select * from events")"

quit_from_menu
echo "dbrowwrite.sh: from the start page, with the database set to German dates in Asia/Kolkata, the grid showed the timestamp key in ISO form in UTC, a cell edit wrote its row, an edit saved after the row was deleted said the row was gone and wrote nothing, and Reload beside that message and F5 showed the rows added and changed behind the page's back with the edit kept"
