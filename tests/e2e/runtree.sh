#!/usr/bin/env bash
# The tree tools/run builds (build/run) under a virtual X server, from an
# empty settings folder: tools/run --build-only builds it, its window opens a
# project whose .env points DATABASE_URL at a PostgreSQL server this script
# starts, and the App Manager's Database row opens the database page, which
# connects through the database helper beside the program and shows the
# table's rows.
# $1, the Linux build folder the other scripts use, is not used: this one runs
# what a user of tools/run gets.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
name=runtree.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"

"$root/tools/run" --build-only >"$work/build.log" 2>&1 || fail "tools/run --build-only failed: $(tail -n 20 "$work/build.log")"
program="$root/build/run/tessaloo"
[[ -x "$program" ]] || fail "tools/run built no $program"

start_test_postgres
sql postgres "create database shop" >/dev/null || fail "the database could not be made"
sql shop "create table items (id integer primary key, name text); insert into items values (1, 'apple')" \
  >/dev/null || fail "the table could not be made"

start_xvfb 472 541 "$work/xvfb.log" || fail "$xvfb_problem"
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
helper_missing() { view_shows "could not start"; }
connected() { view_shows "Connected" || helper_missing; }
wait_for 30 connected || fail "the page did not connect: $(cat "$(view_dump)")"
helper_missing && fail "the database helper did not start: $(grep "could not start" "$(view_dump)")"
wait_for 20 view_shows "apple" || fail "the table's rows do not show: $(cat "$(view_dump)")"
import -window root "$work/rows.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/rows.png" ]] || fail "the screenshot is empty"
echo "$name: passed"
