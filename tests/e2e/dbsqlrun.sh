#!/usr/bin/env bash
# What the SQL tab shows of a run beyond its rows, under a virtual X server,
# from an empty settings folder: a project whose .env points DATABASE_URL at
# a PostgreSQL server this script starts opens from the start page and the
# App Manager's Database item opens the page. With Allow writes off, a COPY
# TO PROGRAM typed in the SQL tab is refused with the reason and the program
# never runs (its marker file stays absent); a function that raises a notice
# and a warning shows both above its row; COPY … TO STDOUT shows the table's
# rows in the grid; a result's cells mark a NULL, show a boolean as a word
# and cut a 5,000-character JSON value, whose open button shows it whole in
# the value sheet. Each run with writes off says "Read-only: guarded
# (superuser login)" (the login may take the role that only reads, and is a
# superuser; its tooltip says whole why that is no boundary); a ts_rewrite
# that would run the query text it is given is refused by name; a setting the read role may not see says in plain words
# what the role lacks and how to run it as the login; a query reads dates
# under the login's own DateStyle as psql does; COMMIT is refused without the
# wrapper's "no transaction" warning; VACUUM shows the server's refusal and how
# to run it. With Allow writes on, VACUUM, asked first in "Run this SQL?", runs
# outside a transaction and ends as done (screenshots of each).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbsqlrun.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbsqlrun.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbsqlrun.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbsqlrun.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table items (id integer primary key, name text); insert into items values (1, 'apple'), (2, 'pear');
  create function noisy() returns int language plpgsql as \$\$ begin raise notice 'stock is low';
  raise warning 'prices are old'; return 7; end \$\$" >/dev/null || fail "the tables could not be made"
# The login's own settings, which the SQL tab's runs keep.
sql postgres "alter role postgres in database shop set datestyle = 'SQL, DMY';
  alter role postgres in database shop set timezone = 'America/New_York'" >/dev/null ||
  fail "the login's settings could not be made"
# A file the server may write: the folder is the server's own.
marker="$pg/copy-ran"

start_xvfb 403 472 "$work/xvfb.log" || fail "$xvfb_problem"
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

view_has() { grep -qF -- "$1" "$(view_dump)" 2>/dev/null; }  # a text that holds this
view_starts() { grep -q -- " $1" "$(view_dump)" 2>/dev/null; }
click_text() {
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "the window shows no $1: $(cat "$(view_dump)")"
  click_view $at
}

sql_open() { view_shows "Run a query"; }
for try in 1 2 3; do
  click_text "SQL"
  wait_for 5 sql_open && break
done
sql_open || fail "a click on SQL did not show the SQL tab: $(cat "$(view_dump)")"
read -r run_x run_y <<<"$(view_where "Run")"
read -r results_x results_y <<<"$(view_where "Run a query")"
box_y=$(( (run_y + results_y) / 2 - 60 ))
# Each step waits for the frame that saw it (the views rewrite their dump
# once a frame), so that the box has its focus before Ctrl+A reaches it.
with_frame() {
  local seen
  seen=$(stat -c %.9Y "$(view_dump)")
  "$@"
  redrawn() { [[ "$(stat -c %.9Y "$(view_dump)")" != "$seen" ]]; }
  wait_for 5 redrawn
}
# run_sql TEXT: replaces the box's text and presses Ctrl+Enter.
run_sql() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  with_frame xdotool mousemove $((X + results_x)) $((Y + box_y))
  with_frame xdotool click 1
  with_frame xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 40 "$1"
  # Ctrl+Enter in the frame of the last typed character would run the text
  # without it: two frames pass first.
  with_frame xdotool key --window "$window" End
  with_frame xdotool key --window "$window" End
  xdotool key --window "$window" ctrl+Return
}
# run_until CHECK TEXT: runs TEXT until CHECK holds; keys a loaded window
# lost are given again, as for the clicks of the start page.
run_until() {
  local try
  for try in 1 2 3; do
    run_sql "$2"
    wait_for 15 "$1" && return 0
  done
  return 1
}

# A COPY that would run a program on the server is refused before it is sent.
refused() { view_has "Read-only runs cannot run programs on the server: turn on Allow writes on Local"; }
run_until refused "copy (select 1) to program 'touch $marker'" || fail "COPY TO PROGRAM with writes off was not refused: $(cat "$(view_dump)")"
[[ ! -e "$marker" ]] || fail "COPY TO PROGRAM ran its program with writes off"
view_shows "Read-only: guarded (superuser login)" || fail "the refusal does not say what holds the run: $(cat "$(view_dump)")"
# Its tooltip says why it is only a guard and where a real boundary is, whole.
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r guard_x guard_y < <(view_where "Read-only: guarded (superuser login)")
xdotool mousemove $((X + guard_x)) $((Y + guard_y))
guard_told() { view_has "rights back: a guard, not a boundary" && view_has "not a superuser."; }
wait_for 5 guard_told || fail "the read-only line's tooltip does not say what a superuser's code can do: $(cat "$(view_dump)")"
import -window root "$work/guard.png" 2>/dev/null || fail "no screenshot could be taken"
import -window root "$work/refused.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/refused.png" ]] || fail "the screenshot is empty"

# Dates read under the login's DateStyle, as psql's own session reads them.
dates="select ('01/02/2024'::date = date '2024-02-01')::text || ' ' || '2024-03-10 12:00:00+00'::timestamptz::text"
expected=$(sql shop "$dates") || fail "psql could not read the dates"
[[ "$expected" == "true 10/03/2024 08:00:00 EDT" ]] || fail "psql read the dates as $expected"
dated() { view_shows "$expected"; }
run_until dated "$dates" || fail "the SQL tab did not read the dates as psql does ($expected): $(cat "$(view_dump)")"

# COMMIT would end the run's own transaction: refused, and nothing of the wrapper's shows.
committed() { view_has "Read-only runs cannot end or change their own transaction: turn on Allow writes on Local"; }
run_until committed "commit" || fail "COMMIT with writes off was not refused: $(cat "$(view_dump)")"
view_has "there is no transaction in progress" && fail "COMMIT ended the run's transaction: $(cat "$(view_dump)")"
import -window root "$work/commit.png" 2>/dev/null || fail "no screenshot could be taken"

# A function that runs the query text it is given is refused by name: the
# text could take the superuser's rights back.
rewritten() { view_has "Read-only runs cannot call ts_rewrite: turn on Allow writes on Local"; }
run_until rewritten "select ts_rewrite('a'::tsquery, 'select ''a''::tsquery, ''b''::tsquery')" ||
  fail "ts_rewrite of a query text with writes off was not refused: $(cat "$(view_dump)")"

# A setting the read role may not see: what it lacks, in plain words.
lacking() { view_has "Read-only runs read as pg_read_all_data, the server's read role" &&
  view_has "turn on Allow writes to run it as your login."; }
run_until lacking "show data_directory" || fail "the read role's refusal was not explained: $(cat "$(view_dump)")"
import -window root "$work/lacks.png" 2>/dev/null || fail "no screenshot could be taken"

# VACUUM with writes off: the server's refusal and the way to run it.
outside() { view_has "VACUUM cannot run inside a transaction block" && view_has "On Local, turn on Allow writes to run it."; }
run_until outside "vacuum items" || fail "VACUUM with writes off did not say how to run it: $(cat "$(view_dump)")"
import -window root "$work/vacuum-off.png" 2>/dev/null || fail "no screenshot could be taken"

# The server's notice and warning stand with the result.
noticed() { view_has "NOTICE: stock is low" && view_has "WARNING: prices are old" && view_shows "7"; }
run_until noticed "select noisy()" || fail "the notice and warning of noisy() were not shown: $(cat "$(view_dump)")"
import -window root "$work/notices.png" 2>/dev/null || fail "no screenshot could be taken"

# COPY's output is shown as rows.
copied() { view_shows "apple" && view_shows "pear" && view_shows "column 2"; }
run_until copied "copy items to stdout" || fail "COPY TO STDOUT did not show the rows: $(cat "$(view_dump)")"
import -window root "$work/copy.png" 2>/dev/null || fail "no screenshot could be taken"

# A result's cells are drawn as a table's: the NULL mark, a boolean as a
# word, and a JSON value of 5,000 characters cut to its first 80 and "…"
# with the button that opens it whole.
long_cut="{\"k\": \"$(printf 'x%.0s' $(seq 73))…"
cells_shown() { view_shows "NULL" && view_shows "true" && view_shows "$long_cut"; }
run_until cells_shown "select null::int as gone, true as ok, jsonb_build_object('k', repeat('x', 4991)) as doc" ||
  fail "the result's NULL, boolean and long JSON cells were not shown as a table's: $(cat "$(view_dump)")"
view_shows "t" && fail "the boolean shows as t: $(cat "$(view_dump)")"
import -window root "$work/cells.png" 2>/dev/null || fail "no screenshot could be taken"
open_glyph=$'\xee\x84\x93'  # U+E113
whole_shown() { view_shows "5,000 characters" && view_shows "jsonb"; }
for try in 1 2 3; do
  click_text "$open_glyph"
  wait_for 5 whole_shown && break
done
whole_shown || fail "the open button did not show the whole value in its sheet: $(cat "$(view_dump)")"
import -window root "$work/whole.png" 2>/dev/null || fail "no screenshot could be taken"
xdotool key --window "$window" Escape
sheet_closed() { ! whole_shown && view_shows "Allow writes"; }
wait_for 10 sheet_closed || fail "Esc did not close the value sheet, or closed the page too: $(cat "$(view_dump)")"

# With Allow writes on, VACUUM runs once the question's Run is pressed.
click_text "Allow writes"
asked() { view_shows "Run this SQL?"; }
run_until asked "vacuum items" || fail "VACUUM with Allow writes on did not ask first: $(cat "$(view_dump)")"
click_view $(grep -- " Run\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)  # the question's, drawn last
vacuumed() { view_starts "VACUUM [0-9]* · "; }
wait_for 20 vacuumed || fail "VACUUM did not end as done: $(cat "$(view_dump)")"
view_has "transaction block" && fail "VACUUM was run inside a transaction block: $(cat "$(view_dump)")"
import -window root "$work/vacuum.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "dbsqlrun.sh: from the start page the database page's SQL tab refused COPY TO PROGRAM with writes off and its program never ran, said the read role guarded the run on a superuser login and its tooltip why it is no boundary, refused ts_rewrite of a query text, said in plain words what the read role lacks for SHOW data_directory, read dates under the login's settings as psql does, refused COMMIT, told how to run VACUUM, showed a function's notice and warning with its row, showed COPY TO STDOUT's rows in the grid, marked a result's NULL, showed its boolean as a word and cut its 5,000-character JSON value, which its open button showed whole, and with Allow writes on ran VACUUM after the question to a done result"
