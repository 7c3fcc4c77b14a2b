#!/usr/bin/env bash
# The database page under a virtual X server, from an empty settings folder:
# a project whose .env points DATABASE_URL at a PostgreSQL server this script
# starts opens from the start page; the App Manager's Database item opens the
# page, which shows the first table's rows (screenshot); a double click on a
# cell, typing and Enter write the new value, which psql then reads.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbpage.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbpage.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbpage.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbpage.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"

pg_bin=""
for version in 15 16 17 14; do
  [[ -x "/usr/lib/postgresql/$version/bin/initdb" ]] && { pg_bin="/usr/lib/postgresql/$version/bin"; break; }
done
if [[ -z "$pg_bin" ]]; then
  echo "dbpage.sh: skipped: no PostgreSQL server programs in /usr/lib/postgresql/*/bin" >&2
  exit 0
fi

# The server: its own folder, a password, a free loopback port.
as_postgres=()
[[ $(id -u) == 0 ]] && as_postgres=(runuser -u postgres --)
# Outside the work folder, which only this user may enter.
pg=$(mktemp -d /tmp/tessaloo-pg-XXXXXX)
password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
printf '%s\n' "$password" >"$pg/pwfile"
[[ $(id -u) == 0 ]] && chown -R postgres "$pg" && chmod 700 "$pg"
trap 'stop_pg; cleanup' EXIT
"${as_postgres[@]}" "$pg_bin/initdb" -D "$pg/data" -U postgres --pwfile="$pg/pwfile" -A scram-sha-256 -E UTF8 \
  --locale=C --no-sync >"$pg/setup.log" 2>&1 || fail "initdb failed: $(tail -n 5 "$pg/setup.log")"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
  -o "-p $port -k $pg -c listen_addresses=127.0.0.1 -c fsync=off" start >>"$pg/setup.log" 2>&1 ||
  fail "the server did not start: $(tail -n 5 "$pg/server.log")"
stop_pg() {
  "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$pg"
}
sql() {  # sql DATABASE STATEMENT: psql's unaligned rows
  PGPASSWORD="$password" "$pg_bin/psql" -X -q -t -A -h 127.0.0.1 -p "$port" -U postgres -d "$1" -c "$2"
}
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table items (id integer primary key, name text); insert into items values (1, 'apple'), (2, 'plum')" \
  >/dev/null || fail "the table could not be made"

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
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"

# The header's "+" (the glyph on the title's line furthest right) opens the
# add-item menu; its Database entry opens the database page.
plus=$'\xee\x84\xbd'  # U+E13D
header_plus() {
  local title_y
  title_y=$(view_where "App Manager" | cut -d ' ' -f 2)
  [[ -n "$title_y" ]] || return 1
  awk -v g="$plus" -v ty="$title_y" '
    { text = $0; sub(/^[^ ]+ [^ ]+ /, "", text)
      if (text == g && ($2 - ty) * ($2 - ty) <= 64 && (best == "" || $1 > bx)) { best = $1 " " $2; bx = $1 } }
    END { if (best == "") exit 1; print best }' "$(view_dump)"
}
page_open() { view_shows "Tables" && view_shows "Diagram"; }
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  at=$(header_plus) || fail "the App Manager header has no + button: $(cat "$(view_dump)")"
  click_view $at
  wait_for 5 view_shows "Add to the App Manager" || continue
  click_view $(view_where "Database")
  wait_for 5 page_open && break
done
page_open || fail "a click on the Database item did not open the database page: $(cat "$(view_dump)")"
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
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 40 "pear"
xdotool key --window "$window" Return
written() { [[ "$(sql shop "select name from items where id = 1")" == "pear" ]]; }
wait_for 20 written || fail "the edited cell did not land in the database: $(sql shop "select * from items") $(cat "$(view_dump)")"
wait_for 20 view_shows "1 row updated" || fail "the page did not say the row was updated: $(cat "$(view_dump)")"
wait_for 20 view_shows "pear" || fail "the grid does not show the new value: $(cat "$(view_dump)")"
import -window root "$work/edited.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "dbpage.sh: the App Manager's Database item opened the page on the project's DATABASE_URL, it showed the first table's rows, and a cell edited by a double click, typing and Enter was read back by psql"
