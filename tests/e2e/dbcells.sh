#!/usr/bin/env bash
# The database page's cells and sheets under a virtual X server, from an
# empty settings folder: a project whose .env points DATABASE_URL at a
# PostgreSQL server this script starts opens from the start page and the App
# Manager's Database item opens the page. A NULL cell's edit takes what is
# typed at once and Enter writes it, which psql reads; a JSON value of 121
# keys opens whole in the value sheet, which the wheel scrolls, and its long
# string and short key show uncut; the "Add a column" button under the grid
# opens the designer on one new column; in the SQL tab a date read under the
# login's DMY DateStyle shows whole, and a table made there with Allow writes
# on (its long statement shown whole in "Run this SQL?") is in the table
# picker at once; the designer's Review tab counts its statements, and the
# drop sheet's "Also drop what depends on it" says what CASCADE drops
# (screenshots of each).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbcells.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbcells.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbcells.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbcells.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
long=$(printf 'x%.0s' $(seq 600))
sql shop "create table items (id integer primary key, name text, doc jsonb);
  insert into items values (1, null, (select jsonb_object_agg('k' || g, g) from generate_series(0, 119) g)
    || jsonb_build_object('long_value', repeat('x', 600)))" >/dev/null || fail "the table could not be made"
sql postgres "alter role postgres in database shop set datestyle = 'SQL, DMY'" >/dev/null ||
  fail "the login's DateStyle could not be set"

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
wait_for 20 view_shows "NULL" || fail "the row's NULL name does not show: $(cat "$(view_dump)")"

view_has() { grep -qF -- "$1" "$(view_dump)" 2>/dev/null; }  # a text that holds this
click_text() {  # click_text TEXT: a click on the text shown, or a failure naming it
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}
click_last() {  # click_last TEXT: a click on the last place the text is shown (a sheet or menu over the page)
  local at
  at=$(grep -- " $1\$" "$(view_dump)" 2>/dev/null | tail -n 1 | cut -d ' ' -f 1,2)
  [[ -n "$at" ]] || return 1
  click_view $at
}
double_click_text() {  # double_click_text TEXT: two clicks on the text shown
  local x y X Y WIDTH HEIGHT SCREEN WINDOW
  read -r x y <<<"$(view_where "$1")"
  [[ -n "$x" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x)) $((Y + y))
  sleep 0.2
  xdotool click --repeat 2 --delay 120 1
}

# A double click on the NULL cell opens its edit; what is typed at once is
# its new value, and Enter writes it.
edit_open() { view_shows "Save" && view_shows "Cancel"; }
for try in 1 2 3; do
  double_click_text "NULL"
  wait_for 5 edit_open && break
done
edit_open || fail "a double click on the NULL cell opened no edit: $(cat "$(view_dump)")"
import -window root "$work/null-edit.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool type --window "$window" --delay 40 "fig"
xdotool key --window "$window" Return
named() { [[ "$(sql shop "select name from items where id = 1")" == "fig" ]]; }
wait_for 20 named || fail "typing into the NULL cell and Enter did not write it: $(sql shop "select id, name from items") $(cat "$(view_dump)")"
wait_for 20 view_shows "fig" || fail "the grid does not show the typed value: $(cat "$(view_dump)")"

# The JSON value's open button shows it whole: the wheel scrolls the sheet,
# and its long string and its key show uncut.
open_glyph=$'\xee\x84\x93'  # U+E113
sheet_open() { view_shows "Copy" && view_shows '"k3"'; }
for try in 1 2 3; do
  at=$(view_where "$open_glyph") || true
  [[ -n "$at" ]] && click_view $at
  wait_for 5 sheet_open && break
done
sheet_open || fail "the open button showed no whole-value sheet: $(cat "$(view_dump)")"
import -window root "$work/value-sheet.png" 2>/dev/null || fail "no screenshot could be taken"
read -r key_x key_y <<<"$(view_where '"k3"')"
scrolled() {
  local y
  read -r _ y <<<"$(view_where '"k3"')"
  [[ -z "$y" ]] || (( y < key_y - 50 ))
}
for round in 1 2 3 4; do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + key_x)) $((Y + key_y))
  xdotool click --repeat 10 --delay 60 5
  wait_for 5 scrolled && break
done
scrolled || fail "the wheel did not scroll the value sheet: $(cat "$(view_dump)")"
long_shown() { view_has "\"$long\"" || view_has "$long"; }
for round in 1 2 3 4 5 6; do
  long_shown && view_shows '"long_value"' && break
  xdotool click --repeat 10 --delay 60 5
  wait_for 3 view_shows '"long_value"'
done
view_shows '"long_value"' || fail "the wheel did not bring the last key into view: $(cat "$(view_dump)")"
view_cut '"long_value"' && fail "the key is cut: $(cat "$(view_dump)")"
long_shown || fail "the long string is not shown whole: $(cat "$(view_dump)")"
view_cut "\"$long\"" && fail "the long string is cut: $(cat "$(view_dump)")"
import -window root "$work/value-scrolled.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
sheet_closed() { ! view_shows "Copy" && view_shows "Diagram"; }
wait_for 10 sheet_closed || fail "Esc did not close the value sheet: $(cat "$(view_dump)")"

# The "Add a column" button under the grid (the last U+E13D drawn; the
# Insert menu's button carries the same glyph) opens the designer on one
# new column.
add_glyph=$'\xee\x84\xbd'  # U+E13D
add_open() { view_shows "Add a column to items"; }
for try in 1 2 3; do
  click_last "$add_glyph"
  wait_for 5 add_open && break
done
add_open || fail "the Add a column button opened no designer: $(cat "$(view_dump)")"
import -window root "$work/add-column.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
add_closed() { ! add_open; }
wait_for 10 add_closed || fail "Esc did not close the designer: $(cat "$(view_dump)")"

# The designer's Review tab counts its statements: Change table… from the
# table's actions, one column added.
actions_glyph=$'\xee\x82\xb6'  # U+E0B6
change_open() { view_shows "Change items"; }
for try in 1 2 3; do
  click_last "$actions_glyph"
  wait_for 5 view_shows "Change table…" || continue
  click_last "Change table…"
  wait_for 5 change_open && break
done
change_open || fail "Change table… opened no designer: $(cat "$(view_dump)")"
click_last "Add column"
counted() { view_shows "1 statement" && view_shows "It runs as one transaction, in this order."; }
for try in 1 2 3; do
  click_last "Review"
  wait_for 5 counted && break
done
counted || fail "the Review tab does not count its one statement: $(cat "$(view_dump)")"
import -window root "$work/review.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
change_closed() { ! change_open; }
wait_for 10 change_closed || fail "Esc did not close the designer: $(cat "$(view_dump)")"

# The drop sheet's switch says what CASCADE drops: nothing points at items.
drop_open() { view_shows "Drop table items?"; }
for try in 1 2 3; do
  click_last "$actions_glyph"
  wait_for 5 view_shows "Drop table…" || continue
  click_last "Drop table…"
  wait_for 5 drop_open && break
done
drop_open || fail "Drop table… opened no drop sheet: $(cat "$(view_dump)")"
explained() { view_shows "CASCADE: nothing points here now, but a view might."; }
read -r switch_x switch_y <<<"$(view_where "Also drop what depends on it")"
[[ -n "$switch_x" ]] || fail "the drop sheet has no switch for CASCADE: $(cat "$(view_dump)")"
for try in 1 2 3; do
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + switch_x)) $((Y + switch_y))
  wait_for 5 explained && break
  xdotool mousemove $((X + switch_x + 40)) $((Y + switch_y + 40))
done
explained || fail "the CASCADE switch does not explain itself: $(cat "$(view_dump)")"
import -window root "$work/drop.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
drop_closed() { ! drop_open; }
wait_for 10 drop_closed || fail "Esc did not close the drop sheet: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from pg_tables where tablename = 'items'")" == "1" ]] || fail "items was dropped"

# The SQL tab.
sql_open() { view_shows "Run a query"; }
for try in 1 2 3; do
  click_text "SQL"
  wait_for 5 sql_open && break
done
sql_open || fail "a click on SQL did not show the SQL tab: $(cat "$(view_dump)")"
read -r run_x run_y <<<"$(view_where "Run")"
read -r results_x results_y <<<"$(view_where "Run a query")"
box_y=$(( (run_y + results_y) / 2 - 60 ))
with_frame() {  # runs the command and waits for the frame that saw it
  local seen
  seen=$(stat -c %.9Y "$(view_dump)")
  "$@"
  redrawn() { [[ "$(stat -c %.9Y "$(view_dump)")" != "$seen" ]]; }
  wait_for 5 redrawn
}
run_sql() {  # run_sql TEXT: replaces the box's text and presses Ctrl+Enter
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  with_frame xdotool mousemove $((X + results_x)) $((Y + box_y))
  with_frame xdotool click 1
  with_frame xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 30 "$1"
  with_frame xdotool key --window "$window" End
  with_frame xdotool key --window "$window" End
  xdotool key --window "$window" ctrl+Return
}
run_until() {  # run_until CHECK TEXT
  local try
  for try in 1 2 3; do
    run_sql "$2"
    wait_for 15 "$1" && return 0
  done
  return 1
}

# A date under the login's DMY DateStyle reads whole in its column.
dated() { view_shows "01/02/2024"; }
run_until dated "select date '2024-02-01' as d, 1 as n" || fail "the SQL tab did not show the date: $(cat "$(view_dump)")"
view_cut "01/02/2024" && fail "the date is cut in its column: $(cat "$(view_dump)")"
import -window root "$work/date.png" 2>/dev/null || fail "no screenshot could be taken"

# With Allow writes on, a table made in the SQL tab: the question shows the
# long statement whole, and once it ran the table can be picked at once.
click_text "Allow writes"
made="create table made_in_the_sql_tab (id integer primary key, note text default 'a note long enough to need a second line in the question')"
asked() { view_shows "Run this SQL?"; }
run_until asked "$made" || fail "the write did not ask first: $(cat "$(view_dump)")"
view_has "a second line in the question')" || fail "the question does not show the whole statement: $(cat "$(view_dump)")"
view_cut "$made" && fail "the question cuts the statement: $(cat "$(view_dump)")"
import -window root "$work/question.png" 2>/dev/null || fail "no screenshot could be taken"
click_last "Run"  # the question's, drawn last
made_there() { [[ "$(sql shop "select count(*) from pg_tables where tablename = 'made_in_the_sql_tab'")" == "1" ]]; }
wait_for 20 made_there || fail "the question's Run did not make the table: $(cat "$(view_dump)")"
for try in 1 2 3; do
  click_text "Tables"
  wait_for 5 view_shows "items" && break
done
listed() { view_shows "made_in_the_sql_tab"; }
for try in 1 2 3; do
  click_text "items"
  wait_for 5 listed && break
done
listed || fail "the table made in the SQL tab is not in the picker: $(cat "$(view_dump)")"
import -window root "$work/picker.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape

quit_from_menu
echo "dbcells.sh: from the start page the database page wrote what was typed at once into a NULL cell's edit on Enter, which psql read; the value sheet showed a JSON value of 121 keys whole, scrolled with the wheel, its long string and key uncut; the Add a column button opened the designer on one new column; the Review tab counted its one statement; the drop sheet's CASCADE switch said what it drops; the SQL tab showed a DMY date whole, asked with the whole statement before making a table, and that table was in the picker at once"
