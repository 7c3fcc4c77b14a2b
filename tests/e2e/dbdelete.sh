#!/usr/bin/env bash
# The Data tab's delete sheet under a virtual X server at the window's
# default size, from an empty settings folder: a project whose .env points
# DATABASE_URL at a PostgreSQL server this script starts opens from the
# start page; the App Manager's Database item opens the page on a table
# whose key is two columns; a Shift click ticks its row, the toolbar's
# "Delete 1 row" opens the sheet, and its "Show SQL" shows the statement a
# clause a line, none of them cut by the sheet's width (screenshot); Cancel
# closes the sheet and deletes nothing.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbdelete.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbdelete.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbdelete.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbdelete.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table order_line_items (order_number text, product_code text, quantity integer,
  primary key (order_number, product_code));
  insert into order_line_items values ('A-1001', 'SKU-ORANGE-42', 2)" >/dev/null || fail "the table could not be made"

start_xvfb 755 824 "$work/xvfb.log" || fail "$xvfb_problem"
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
wait_for 20 view_shows "SKU-ORANGE-42" || fail "the table's row does not show: $(cat "$(view_dump)")"

# A Shift click on the row ticks it for deleting.
ticked() { view_shows "Delete 1 row"; }
for try in 1 2 3; do
  read -r x y <<<"$(view_where "SKU-ORANGE-42")"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + x)) $((Y + y))
  sleep 0.2
  xdotool keydown shift
  sleep 0.2
  xdotool click 1
  xdotool keyup shift
  wait_for 5 ticked && break
done
import -window root "$work/tick.png" 2>/dev/null; ticked || fail "a Shift click on the row ticked nothing: $(cat "$(view_dump)")"
asked() { view_shows "Delete this row?" && view_shows "Show SQL"; }
for try in 1 2 3; do
  click_view $(view_where "Delete 1 row")
  wait_for 5 asked && break
done
asked || fail "Delete 1 row opened no sheet: $(cat "$(view_dump)")"

lines=('DELETE FROM "public"."order_line_items"' "WHERE \"order_number\" = 'A-1001'" "  AND \"product_code\" = 'SKU-ORANGE-42'")
sql_shown() { view_shows "${lines[0]}"; }
for try in 1 2 3; do
  click_view $(view_where "Show SQL")
  wait_for 5 sql_shown && break
done
sql_shown || fail "Show SQL showed no statement: $(cat "$(view_dump)")"
for line in "${lines[@]}"; do
  view_shows "$line" || fail "the statement shows no line \"$line\": $(cat "$(view_dump)")"
done
fail_if_cut "${lines[@]}"
import -window root "$work/delete-sql.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/delete-sql.png" ]] || fail "the screenshot is empty"

closed() { ! view_shows "Delete this row?"; }
for try in 1 2 3; do
  click_view $(grep -- " Cancel\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  wait_for 5 closed && break
done
closed || fail "Cancel did not close the sheet: $(cat "$(view_dump)")"
[[ "$(sql shop "select count(*) from order_line_items")" == 1 ]] || fail "Cancel deleted the row"

quit_from_menu
echo "dbdelete.sh: a ticked row's delete sheet showed its statement a clause a line, none cut at the default window size, and Cancel deleted nothing"
