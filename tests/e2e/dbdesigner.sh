#!/usr/bin/env bash
# The database page's table designer and drop sheet under a virtual X
# server, from an empty settings folder: a project whose .env points
# DATABASE_URL at a PostgreSQL server this script starts opens from the start
# page and the App Manager's Database item opens the page; the Insert menu's
# "Create table" opens the designer at the window's right edge, where Esc
# closes it and leaves the page; opened again, a name typed and a second
# column added, "Create table" makes the table, which psql reads and the page shows;
# the table menu's "Drop table…" opens the drop sheet in the window's centre,
# which keeps its button off until the name is typed and then drops the table
# (screenshots of each sheet).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbdesigner.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbdesigner.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbdesigner.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbdesigner.sh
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

start_program
open_project_by_load "$project"
# The App Manager's Database row (the project's "pg" dependency puts it
# there) opens the database page.
open_database_page
wait_for 30 view_shows "Connected" || fail "the page did not connect: $(cat "$(view_dump)")"

click_text() {  # click_text TEXT: a click on the text shown, or a failure naming it
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}
click_last() {  # click_last TEXT: a click on the last of the texts shown (a sheet draws last)
  local at
  at=$(grep -- " $1\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}
x_of() { view_where "$1" | cut -d ' ' -f 1; }
eval "$(xdotool getwindowgeometry --shell "$window")"
window_width=$WIDTH
wait_for 20 view_shows "apple" || fail "the first table's rows do not show: $(cat "$(view_dump)")"

# Insert, Create table: the designer stands at the right edge; Esc closes
# it and the page stays.
open_designer() {
  for try in 1 2 3; do
    click_text "Insert"
    wait_for 5 view_shows "Create table" || continue
    click_last "Create table"
    wait_for 5 view_shows "New table" && return 0
  done
  return 1
}
open_designer || fail "Insert, Create table opened no designer: $(cat "$(view_dump)")"
wait_for 5 view_shows "Primary key" || fail "a new table's designer shows no column card: $(cat "$(view_dump)")"
# The title spans the panel's heading: its middle lies right of the window's.
(( $(x_of "New table") > window_width / 2 + 100 )) || fail "the designer does not stand at the right edge: $(cat "$(view_dump)")"
import -window root "$work/designer.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
designer_gone() { ! view_shows "New table"; }
wait_for 5 designer_gone || fail "Esc did not close the designer: $(cat "$(view_dump)")"
page_open || fail "Esc on the designer closed the page: $(cat "$(view_dump)")"

# Opened again, it starts in its name field: the name typed without a click,
# a second column (the count beside the name follows), Create table.
open_designer || fail "Insert, Create table did not open the designer again: $(cat "$(view_dump)")"
view_shows "Table name" || fail "the designer has no name field: $(cat "$(view_dump)")"
wait_for 5 view_shows "1 column · 0 foreign keys" || fail "the designer counts no column: $(cat "$(view_dump)")"
xdotool type --window "$window" --delay 40 "crates"
click_text "Add column"
two_cards() { [[ "$(grep -c -- " Primary key\$" "$(view_dump)")" == "2" ]] && view_shows "2 columns · 0 foreign keys"; }
wait_for 5 two_cards || fail "Add column added no column card: $(cat "$(view_dump)")"
click_last "Create table"
created() { [[ "$(sql shop "select count(*) from information_schema.columns where table_name = 'crates'")" == "2" ]]; }
wait_for 20 created || fail "Create table made no table crates (the name typed on opening, the second column): $(cat "$(view_dump)")"
wait_for 10 designer_gone || fail "the designer stayed after the table was made: $(cat "$(view_dump)")"
wait_for 20 view_shows "crates" || fail "the page does not show the new table: $(cat "$(view_dump)")"

# The table menu's Drop table… opens the drop sheet in the centre; its
# button waits for the exact name.
actions=$'\xee\x82\xb6'  # U+E0B6
drop_open() { view_shows "Drop table crates?"; }
for try in 1 2 3; do
  click_text "$actions"
  wait_for 5 view_shows "Drop table…" || continue
  click_last "Drop table…"
  wait_for 5 drop_open && break
done
drop_open || fail "Drop table… opened no drop sheet: $(cat "$(view_dump)")"
view_shows "Type crates exactly to enable this" || fail "the drop sheet does not ask for the name: $(cat "$(view_dump)")"
title_x=$(x_of "Drop table crates?")
(( title_x > window_width / 2 - 100 && title_x < window_width / 2 + 100 )) || fail "the drop sheet is not centred: $(cat "$(view_dump)")"
import -window root "$work/drop.png" 2>/dev/null || fail "no screenshot could be taken"
click_last "Drop table"
still_there() { [[ "$(sql shop "select count(*) from information_schema.tables where table_name = 'crates'")" == "1" ]]; }
still_there || fail "Drop table dropped before the name was typed"
read -r typed_x typed_y <<<"$(view_where "Type crates to confirm")"
[[ -n "$typed_x" ]] || fail "the drop sheet has no field for the name: $(cat "$(view_dump)")"
click_view "$typed_x" $((typed_y + 24))
xdotool type --window "$window" --delay 40 "crates"
typed() { ! view_shows "Type crates exactly to enable this"; }
wait_for 5 typed || fail "typing the name did not enable Drop table: $(cat "$(view_dump)")"
click_last "Drop table"
dropped() { [[ "$(sql shop "select count(*) from information_schema.tables where table_name = 'crates'")" == "0" ]]; }
wait_for 20 dropped || fail "Drop table did not drop the table: $(cat "$(view_dump)")"
gone() { ! drop_open; }
wait_for 10 gone || fail "the drop sheet stayed after the drop: $(cat "$(view_dump)")"

quit_from_menu
echo "dbdesigner.sh: from the start page the database page's Create table opened the designer at the right edge, Esc closed only it, opened again it took the name typed without a click and counted its columns, a second column made the table, and Drop table… in the centre waited for the typed name and dropped it"
