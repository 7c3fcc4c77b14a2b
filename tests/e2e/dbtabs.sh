#!/usr/bin/env bash
# The database page's SQL and Diagram tabs under a virtual X server, from an
# empty settings folder: a project whose .env points DATABASE_URL at a
# PostgreSQL server this script starts opens from the start page, the App
# Manager's Database item opens the page; in the SQL tab "select 1" run by
# Ctrl+Enter shows "1 row"; the history sheet lists it and Esc closes only
# the sheet; with Allow writes on an INSERT asks first in "Run this SQL?",
# Esc drops it and its Run inserts the row; after the title bar's switch chooses Staging an
# UPDATE there is refused and psql reads the row unchanged; the Diagram tab
# counts the schema's tables and links; back on Local, the designer opened
# from the Insert menu hands a new table to an agent (the project's
# alembic.ini makes Alembic its migration tool): the table is not made, and
# the backlog shows the migration task (screenshots of each).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbtabs.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbtabs.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbtabs.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbtabs.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table items (id integer primary key, name text); insert into items values (1, 'apple');
  create table orders (id integer primary key, item_id integer references items (id));
  create table notes (id integer primary key, order_id integer references orders (id), body text)" \
  >/dev/null || fail "the tables could not be made"

start_xvfb 402 471 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
printf '{ "name": "shop", "dependencies": { "pg": "^8" } }\n' >"$project/package.json"
printf 'DATABASE_URL=postgres://postgres:%s@127.0.0.1:%s/shop?sslmode=disable\n' "$password" "$port" >"$project/.env"
printf '[alembic]\nscript_location = migrations\n' >"$project/alembic.ini"

start_program
open_project_by_load "$project"
# The App Manager's Database row (the project's "pg" dependency puts it
# there) opens the database page.
open_database_page
wait_for 30 view_shows "Connected" || fail "the page did not connect: $(cat "$(view_dump)")"

view_starts() { grep -q -- " $1" "$(view_dump)" 2>/dev/null; }  # a text that begins so
click_text() {  # click_text TEXT: a click on the text shown, or a failure naming it
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}

# The SQL tab: the side bar's "SQL", a click into the empty box, typing, Ctrl+Enter.
sql_open() { view_shows "Run a query"; }
for try in 1 2 3; do
  click_text "SQL"
  wait_for 5 sql_open && break
done
sql_open || fail "a click on SQL did not show the SQL tab: $(cat "$(view_dump)")"
# The box stands between the toolbar and the results; its placeholder is not a text of the dump.
read -r run_x run_y <<<"$(view_where "Run")"
read -r results_x results_y <<<"$(view_where "Run a query")"
click_view "$results_x" $(( (run_y + results_y) / 2 - 60 ))
xdotool type --window "$window" --delay 40 "select 1"
xdotool key --window "$window" ctrl+Return
one_row() { view_shows "1 row" || view_starts "1 row · "; }
wait_for 20 one_row || fail "Ctrl+Enter on select 1 did not show 1 row: $(cat "$(view_dump)")"
import -window root "$work/sql.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/sql.png" ]] || fail "the screenshot is empty"

# The history sheet opens from the toolbar over the page; Esc closes the
# sheet and leaves the page open.
click_text "History"
wait_for 5 view_shows "SQL history" || fail "History did not open the history sheet: $(cat "$(view_dump)")"
wait_for 5 view_shows "select 1" || fail "the history sheet does not list select 1: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
history_gone() { ! view_shows "SQL history"; }
wait_for 5 history_gone || fail "Esc did not close the history sheet: $(cat "$(view_dump)")"
view_shows "Allow writes" && page_open || fail "Esc on the history sheet closed the page: $(cat "$(view_dump)")"

# On Local with Allow writes on, a write asks first: Esc drops the question
# and runs nothing, the question's Run runs it and psql reads the new row.
click_text "Allow writes"
click_view "$results_x" $(( (run_y + results_y) / 2 - 60 ))
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 40 "insert into orders values (5, 1)"
xdotool key --window "$window" ctrl+Return
wait_for 5 view_shows "Run this SQL?" || fail "a write with Allow writes on did not ask first: $(cat "$(view_dump)")"
import -window root "$work/confirm.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
question_gone() { ! view_shows "Run this SQL?"; }
wait_for 5 question_gone || fail "Esc did not close the question: $(cat "$(view_dump)")"
page_open || fail "Esc on the question closed the page: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from orders")" == "0" ]] || fail "a dropped question ran its write"
# The closed question gave the box its keys back: Ctrl+Enter needs no click.
xdotool key --window "$window" ctrl+Return
wait_for 5 view_shows "Run this SQL?" || fail "Ctrl+Enter after the question closed did not ask again: $(cat "$(view_dump)")"
click_view $(grep -- " Run\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)  # the question's, drawn last
inserted() { [[ "$(sql shop "select count(*) from orders where id = 5")" == "1" ]]; }
wait_for 20 inserted || fail "Run in the question did not insert the row: $(cat "$(view_dump)")"
wait_for 5 question_gone || fail "the question stayed after Run: $(cat "$(view_dump)")"

# The title bar's environment switch: on Staging an UPDATE run in the SQL tab
# is refused and the row stays as it was.
click_text "Staging"
click_view "$results_x" $(( (run_y + results_y) / 2 - 60 ))
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 40 "update items set name = 'gone' where id = 1"
xdotool key --window "$window" ctrl+Return
refused() { view_shows "This query changes data" && view_shows "Writes are refused on Staging and Prod."; }
wait_for 20 refused || fail "an UPDATE on Staging was not refused: $(cat "$(view_dump)")"
[[ "$(sql shop "select name from items where id = 1")" == "apple" ]] ||
  fail "an UPDATE on Staging changed the row: $(sql shop "select * from items")"
import -window root "$work/staging.png" 2>/dev/null || fail "no screenshot could be taken"

# The Diagram tab: three tables, two foreign keys.
for try in 1 2 3; do
  click_text "Diagram"
  wait_for 5 view_starts "3 tables · " && break
done
wait_for 10 view_shows "3 tables · 2 links" || fail "the Diagram tab does not count 3 tables and 2 links: $(cat "$(view_dump)")"
boxes_shown() { view_shows "item_id" && view_shows "order_id"; }
# The boxes stand once the saved layout has been read, off the UI thread.
wait_for 10 boxes_shown || fail "the diagram shows no boxes for orders and notes: $(cat "$(view_dump)")"
import -window root "$work/diagram.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/diagram.png" ]] || fail "the screenshot is empty"

# Back on Local, the Insert menu's "Create table" opens the designer; its
# Review tab offers the project's migration tool, and "Hand to an agent"
# puts the migration in the backlog instead of running it.
click_last() {  # click_last TEXT: a click on the last place the text is shown (the sheet over the page)
  local at
  at=$(grep -- " $1\$" "$(view_dump)" 2>/dev/null | tail -n 1 | cut -d ' ' -f 1,2)
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}
click_text "Local"
for try in 1 2 3; do
  click_text "Tables"
  wait_for 5 view_shows "Insert" && break
done
designer_open() { view_shows "New table" && view_shows "Table name"; }
for try in 1 2 3; do
  click_text "Insert"
  wait_for 5 view_shows "Create table" || continue
  click_last "Create table"
  wait_for 5 designer_open && break
done
designer_open || fail "the Insert menu's Create table opened no designer: $(cat "$(view_dump)")"
read -r name_x name_y <<<"$(view_where "Table name")"
click_view "$name_x" $((name_y + 28))
xdotool type --window "$window" --delay 40 "shipments"
how_shown() { view_shows "How to make the change" && view_shows "Recommended"; }
for try in 1 2 3; do
  click_last "Review"
  wait_for 5 how_shown && break
done
how_shown || fail "the Review tab offers no hand-off to the migration tool: $(cat "$(view_dump)")"
import -window root "$work/handoff.png" 2>/dev/null || fail "no screenshot could be taken"
click_last "Hand to an agent"
wait_for 20 view_shows "Migration task added to the backlog" ||
  fail "Hand to an agent did not say the task was added: $(cat "$(view_dump)")"
designer_closed() { ! view_shows "New table"; }
wait_for 10 designer_closed || fail "the designer stayed open after the hand-off: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from pg_tables where tablename = 'shipments'")" == "0" ]] ||
  fail "the handed-over table was made at once"
grep -q 'shipments' "$project/.tessaloo/tasks.json" 2>/dev/null ||
  fail "the project's backlog holds no migration task: $(cat "$project/.tessaloo/tasks.json" 2>/dev/null)"
# Esc closes the page; the project page's backlog lists the task.
xdotool key --window "$window" Escape
wait_for 10 view_starts "Write a database migration with Alembic" ||
  fail "the backlog shows no migration task: $(cat "$(view_dump)")"
import -window root "$work/backlog.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "dbtabs.sh: from the start page the App Manager's Database item opened the page, select 1 run by Ctrl+Enter in the SQL tab showed 1 row, the history sheet listed it and Esc closed only the sheet, an INSERT with Allow writes asked first, asked again by Ctrl+Enter without a click once Esc had closed the question, and its Run inserted the row, an UPDATE after choosing Staging was refused and left the row, the Diagram tab counted 3 tables and 2 links, and on Local the designer handed a new table to an agent as a backlog task instead of making it"
