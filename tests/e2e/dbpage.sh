#!/usr/bin/env bash
# The database page under a virtual X server, from an empty settings folder:
# a project whose .env points DATABASE_URL at a PostgreSQL server this script
# starts opens from the start page; the App Manager's Database item opens the
# Database card, which says "1 database found in the project." above the one
# line naming it as the App Manager does ("Your Postgres 15 · on this PC"), and whose
# "Open the database" opens the page, which shows the first table's rows
# (screenshot); a double click on a cell opens its edit with the old value
# selected, so typing replaces it and Enter writes the new value, which psql
# then reads, and a toast says so once; a boolean cell opens its check box,
# whose new value psql reads; a JSON cell's open button shows the whole
# value in its sheet, and a double click on it edits it in the long-value
# sheet, which psql reads back; the Insert menu's insert sheet adds a row
# with the id typed, a name typed at once after its "Set a value" and the
# rest defaulted, which psql reads; a click on a row and F2 edit its cell,
# the typing replacing the old value, which psql reads; a table of 40
# columns, picked in the toolbar, shows its first 32 and says how many more
# beside the Columns sheet's button, Shift with the wheel and the sideways
# wheel move its columns while its key column stays in view, Right moves
# from a clicked cell to its 32nd column, whose value F2 opens in the edit
# bar, and Ctrl+End shows its last row whole above the sideways bar.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbpage.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbpage.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbpage.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbpage.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table items (id integer primary key, name text, ripe boolean not null default false, notes jsonb);
  insert into items values (1, 'apple', false, '{\"size\": 3}'), (2, 'plum', true, null)" \
  >/dev/null || fail "the table could not be made"
# A second table, of 40 columns and 40 rows, sorts after items and so is
# not the first shown.
wide_columns="id integer primary key" wide_values="g"
for i in $(seq 2 40); do wide_columns+=", c$i text" wide_values+=", 'w$i'"; done
sql shop "create table wide ($wide_columns); insert into wide select $wide_values from generate_series(1, 40) g" \
  >/dev/null || fail "the wide table could not be made"

start_xvfb 402 471 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
printf '{ "name": "shop", "dependencies": { "pg": "^8" } }\n' >"$project/package.json"
printf 'DATABASE_URL=postgres://postgres:%s@127.0.0.1:%s/shop?sslmode=disable\n' "$password" "$port" >"$project/.env"

start_program
open_project_by_load "$project"
# The App Manager's Database row (the project's "pg" dependency puts it
# there) opens the Database card, and the card the database page.
# The server of .env is the user's own: the card lists it once, by the name
# the App Manager's row gives it, and never as tessaloo's own.
open_database_page "1 database found in the project." "$(yours_postgres_label)" ".env" "!tessaloo's Postgres"
wait_for 30 view_shows "Connected" || fail "the page did not connect: $(cat "$(view_dump)")"
wait_for 20 view_shows "apple" || fail "the first table's rows do not show: $(cat "$(view_dump)")"
view_shows "shop" || fail "the header does not name the database shop: $(cat "$(view_dump)")"
import -window root "$work/rows.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/rows.png" ]] || fail "the screenshot is empty"

# A double click on the cell opens its edit; the text typed replaces it.
edit_open() { view_shows "Save" && view_shows "Cancel"; }
for try in 1 2 3; do
  read -r x y <<<"$(view_where "apple")"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x)) $((Y + y))
  sleep 0.2
  xdotool click --repeat 2 --delay 120 1
  wait_for 5 edit_open && break
done
edit_open || fail "a double click on a cell opened no edit: $(cat "$(view_dump)")"
# It opens with "apple" selected: what is typed replaces it.
xdotool type --window "$window" --delay 40 "pear"
xdotool key --window "$window" Return
written() { [[ "$(sql shop "select name from items where id = 1")" == "pear" ]]; }
wait_for 20 written || fail "the edited cell did not land in the database: $(sql shop "select * from items") $(cat "$(view_dump)")"
wait_for 20 view_shows "1 row updated" || fail "the page did not say the row was updated: $(cat "$(view_dump)")"
toast_gone() { ! view_shows "1 row updated"; }
wait_for 20 toast_gone || fail "the toast that said the row was updated did not go: $(cat "$(view_dump)")"
wait_for 20 view_shows "pear" || fail "the grid does not show the new value: $(cat "$(view_dump)")"
import -window root "$work/edited.png" 2>/dev/null || fail "no screenshot could be taken"

double_click_text() {  # double_click_text TEXT: two clicks on the text shown
  local x y X Y WIDTH HEIGHT SCREEN WINDOW
  read -r x y <<<"$(view_where "$1")"
  [[ -n "$x" ]] || return 1
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x)) $((Y + y))
  sleep 0.2
  xdotool click --repeat 2 --delay 120 1
}
click_text() {  # click_text TEXT: a click on the text shown, or a failure naming it
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}

# A boolean column that is never NULL is edited with a check box.
wait_for 10 view_shows "false" || fail "the boolean cell does not read false: $(cat "$(view_dump)")"
for try in 1 2 3; do
  double_click_text "false"
  wait_for 5 view_shows "True" && break
done
view_shows "True" || fail "a double click on a boolean cell showed no check box: $(cat "$(view_dump)")"
import -window root "$work/bool-editor.png" 2>/dev/null || fail "no screenshot could be taken"
click_text "True"
click_text "Save"
ripe() { [[ "$(sql shop "select ripe from items where id = 1")" == "t" ]]; }
wait_for 20 ripe || fail "the ticked check box did not land in the database: $(sql shop "select * from items") $(cat "$(view_dump)")"

# The JSON cell's open button shows the whole value in a sheet; Esc closes it.
open_glyph=$'\xee\x84\x93'  # U+E113
sheet_open() { view_shows "11 characters"; }
# The write above reads the rows again: the button shows once they are back.
wait_for 20 view_shows "$open_glyph" || fail "the JSON cell has no open button: $(cat "$(view_dump)")"
for try in 1 2 3; do
  at=$(view_where "$open_glyph") || true
  [[ -n "$at" ]] || fail "the JSON cell has no open button: $(cat "$(view_dump)")"
  click_view $at
  wait_for 5 sheet_open && break
done
sheet_open || fail "the open button showed no whole-value sheet: $(cat "$(view_dump)")"
view_shows "notes" && view_shows "jsonb" && view_shows "Copy" || fail "the value sheet is not titled with the column and its type: $(cat "$(view_dump)")"
import -window root "$work/value-sheet.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
sheet_closed() { ! sheet_open && view_shows "Diagram"; }
wait_for 10 sheet_closed || fail "Esc did not close the value sheet, or closed the page too: $(cat "$(view_dump)")"

# A double click on the JSON cell edits it in the long-value sheet.
edit_sheet_open() { view_shows "Set NULL" && view_shows "jsonb" && view_shows "Save"; }
for try in 1 2 3; do
  double_click_text '{"size": 3}' || fail "the JSON cell does not show its value: $(cat "$(view_dump)")"
  wait_for 5 edit_sheet_open && break
done
edit_sheet_open || fail "a double click on a JSON cell opened no edit sheet: $(cat "$(view_dump)")"
import -window root "$work/edit-sheet.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 40 '{"size": 5}'
click_text "Save"
resized() { [[ "$(sql shop "select notes->>'size' from items where id = 1")" == "5" ]]; }
wait_for 20 resized || fail "the edited JSON did not land in the database: $(sql shop "select * from items") $(cat "$(view_dump)")"
sheet_gone() { ! view_shows "Set NULL"; }
wait_for 20 sheet_gone || fail "the edit sheet stayed open after its write: $(cat "$(view_dump)")"

# The Insert menu's "Insert row" opens the insert sheet; the required id is
# typed at once, the name's "Set a value" gives its field the keys for the
# name typed next, the rest keep their defaults, and Save adds the row.
insert_open() { view_shows "public.items" && view_shows "required"; }
for try in 1 2 3; do
  click_text "Insert"
  wait_for 5 view_shows "Insert row" || continue
  click_text "Insert row"
  wait_for 5 insert_open && break
done
insert_open || fail "the Insert menu opened no insert sheet: $(cat "$(view_dump)")"
import -window root "$work/insert-sheet.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool type --window "$window" --delay 40 "3"
set_buttons() { grep -c -- " Set a value\$" "$(view_dump)"; }
offered=$(set_buttons)
click_text "Set a value"  # the first is the name's
name_asked() { [[ $(set_buttons) == $((offered - 1)) ]]; }
wait_for 10 name_asked || fail "Set a value did not open the name's field: $(cat "$(view_dump)")"
xdotool type --window "$window" --delay 40 "fig"
click_text "Save"
inserted() { [[ "$(sql shop "select count(*) from items where id = 3 and ripe = false and name = 'fig'")" == "1" ]]; }
wait_for 20 inserted || fail "the insert sheet did not add the row: $(sql shop "select * from items") $(cat "$(view_dump)")"

# A click selects the row; F2 opens the edit of the cell clicked, whose
# new text Enter writes.
# The insert makes the grid read its rows again: the click waits for them.
wait_for 20 view_shows "pear" || fail "the grid does not show its rows again after the insert: $(cat "$(view_dump)")"
for try in 1 2 3; do
  wait_for 10 view_shows "pear" || fail "the window shows no pear: $(cat "$(view_dump)")"
  click_text "pear"
  xdotool key --window "$window" F2
  wait_for 5 edit_open && break
done
edit_open || fail "F2 on the selected row opened no edit: $(cat "$(view_dump)")"
xdotool type --window "$window" --delay 40 "plum"
xdotool key --window "$window" Return
plum() { [[ "$(sql shop "select name from items where id = 1")" == "plum" ]]; }
wait_for 20 plum || fail "the cell edited after F2 did not land in the database: $(sql shop "select * from items") $(cat "$(view_dump)")"

# The toolbar's table select picks the wide table: the grid shows its first
# 32 columns and says how many more it leaves out, beside the Columns button.
click_last_text() {  # click_last_text TEXT: a click on the last place the text is shown (a popup over the page)
  local at
  at=$(grep -- " $1\$" "$(view_dump)" 2>/dev/null | tail -n 1 | cut -d ' ' -f 1,2)
  [[ -n "$at" ]] || return 1
  click_view $at
}
wide_open() { view_shows "8 more columns" && view_shows "Columns shown (32 of 40)…"; }
for try in 1 2 3; do
  click_text "items"
  wait_for 5 view_shows "wide" || continue
  click_last_text "wide"
  wait_for 10 wide_open && break
done
wide_open || fail "the wide table does not say how many columns it leaves out: $(cat "$(view_dump)")"
wait_for 20 view_shows "w2" || fail "the wide table's row does not show: $(cat "$(view_dump)")"
view_shows "w32" && fail "the 32nd column shows before the view moved to it: $(cat "$(view_dump)")"
import -window root "$work/wide.png" 2>/dev/null || fail "no screenshot could be taken"

# Shift with the wheel, and the sideways wheel, move the columns: down and
# right bring the later columns in, up and left the first ones back.
read -r grid_x grid_y <<<"$(view_where "w2")"
wheel_over_grid() {  # wheel_over_grid BUTTON [shift]: five wheel steps over the grid's row
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + grid_x)) $((Y + grid_y))
  [[ ${2:-} == shift ]] && xdotool keydown shift
  xdotool click --repeat 5 --delay 80 "$1"
  [[ ${2:-} == shift ]] && xdotool keyup shift
}
# The key column stays at the left while the others move.
key_header="id  int4  · PK"
moved_on() { ! view_shows "w2" && ! view_shows "c2  text" && view_shows "$key_header"; }
back_at_start() { view_shows "w2" && view_shows "c2  text"; }
# How far a notch moves depends on how close it follows the one before (the
# wheel's glide), so on a busy machine five notches back need not undo five
# forward: more are sent, a few rounds at most, until the view is there.
wheel_until() {  # wheel_until CONDITION BUTTON [shift]
  local round
  for round in 1 2 3 4; do
    wheel_over_grid "$2" "${3:-}"
    wait_for 5 "$1" && return 0
  done
  return 1
}
wheel_until moved_on 5 shift || fail "Shift and the wheel down did not bring later columns in: $(cat "$(view_dump)")"
wheel_until back_at_start 4 shift || fail "Shift and the wheel up did not bring the first columns back: $(cat "$(view_dump)")"
wheel_until moved_on 7 || fail "the wheel to the right did not bring later columns in: $(cat "$(view_dump)")"
wheel_until back_at_start 6 || fail "the wheel to the left did not bring the first columns back: $(cat "$(view_dump)")"

# A click on a cell, then Right to the last shown column: the view follows
# the current cell, and F2 opens that cell's value in the edit bar. The
# click waits for the view to rest where it began (a click on a view still
# gliding back lands beside the cell it aims at), and the keys for the
# click's cell named in the edit bar's place: the grid has the keys then.
last_column_shown() { view_shows "w32" && view_shows "c32  text"; }
at_rest() { [[ "$(view_where "w2")" == "$grid_x $grid_y" ]]; }
wait_for 10 at_rest || fail "the grid did not come back to rest where it began: $(cat "$(view_dump)")"
cell_taken() { view_shows "c2"; }
for try in 1 2 3; do
  click_text "w2"
  wait_for 5 cell_taken && break
done
cell_taken || fail "a click on w2 did not make its cell the current one: $(cat "$(view_dump)")"
# More presses than columns: the last one holds the current cell at the
# last shown column.
xdotool key --window "$window" --delay 60 --repeat 36 Right
wait_for 20 last_column_shown || fail "Right did not bring the 32nd column into view: $(cat "$(view_dump)")"
view_shows "w2" && fail "the first columns still show beside the 32nd: $(cat "$(view_dump)")"
view_shows "$key_header" || fail "the key column did not stay in view beside the 32nd: $(cat "$(view_dump)")"
import -window root "$work/wide-last.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" F2
wait_for 10 edit_open || fail "F2 on the 32nd column opened no edit: $(cat "$(view_dump)")"
cell_edited() { view_shows "c32" && view_shows "w32"; }
wait_for 10 cell_edited || fail "the edit bar does not hold the 32nd column's value: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
edit_gone() { ! edit_open; }
wait_for 10 edit_gone || fail "Esc did not close the edit bar: $(cat "$(view_dump)")"

# Ctrl+End makes the last row current and shows it whole, above the
# sideways bar along the grid's bottom edge (the status line stands under
# the grid).
xdotool key --window "$window" ctrl+End
# At rest the last row's centre stands half a row, the bar's 12 pixels and
# the gap above the status line's top: at least 50 pixels above its centre.
last_row_shown() {
  local last_y status_y
  read -r _ last_y <<<"$(view_where "40")"
  read -r _ status_y <<<"$(view_where "40 rows")"
  [[ -n "$last_y" && -n "$status_y" ]] && (( status_y - last_y >= 50 ))
}
wait_for 10 last_row_shown ||
  fail "Ctrl+End did not show the last row whole above the sideways bar: $(cat "$(view_dump)")"
import -window root "$work/wide-end.png" 2>/dev/null || fail "no screenshot could be taken"

# The button beside the note opens the Columns sheet for the rest.
columns_sheet() { view_shows "Choose the columns to show: up to 32 of 40."; }
for try in 1 2 3; do
  click_text "Columns shown (32 of 40)…"
  wait_for 5 columns_sheet && break
done
columns_sheet || fail "the Columns button opened no Columns sheet: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape

quit_from_menu
echo "dbpage.sh: the App Manager's Database item opened the Database card, which named the one database found, and the card the page on the project's DATABASE_URL, it showed the first table's rows, a cell edited by a double click, typing and Enter was read back by psql, a boolean cell's check box and a JSON cell's edit sheet wrote what psql read, the open button showed the whole value in its sheet, the insert sheet added a row, and F2 on a clicked row edited its cell, which psql read; each edit opened with its old value selected, so the typing replaced it, and a value typed at once after Set a value was inserted; the wide table kept its key column in view when scrolled sideways, Right reached its 32nd column from a clicked cell, and Ctrl+End showed its last row whole above the sideways bar"
