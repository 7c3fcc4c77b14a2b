#!/usr/bin/env bash
# A project opened from the start page, from an empty settings folder, shows
# the status row under its terminals: once its files are measured, the
# summary of its languages (the counts of files and folders, and the first
# language with its share).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: statusrow.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "statusrow.sh: $program is missing" >&2; exit 1; }

name=statusrow.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project/web"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

# 300 bytes of Go and 100 of TypeScript: Go holds 75.0% of the code.
head -c 300 /dev/zero | tr '\0' 'x' >"$project/main.go"
head -c 100 /dev/zero | tr '\0' 'x' >"$project/web/app.ts"

start_program
open_project_by_load "$project"
view_shows "files · " && fail "the task page shows the status row: $(cat "$(view_dump)")"
show_terminals

summed_up() { view_shows "2 files · 1 folders" && view_shows "Go" && view_shows "75.0%"; }
wait_for 20 summed_up || fail "the status row does not sum up the project's languages: $(cat "$(view_dump)")"
import -window root "$work/status.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/status.png" ]] || fail "the screenshot is empty"

quit_from_menu
echo "statusrow.sh: the project's terminals show the status row with its file and folder counts and its first language, Go at 75.0%"
