#!/usr/bin/env bash
# A project opened from the start page, from an empty settings folder, shows
# the status row under its terminals: once its files are measured, the
# summary of its languages (the counts of files and folders, "3 files · 1
# folder" with the singular where it is one, and the first
# language with its share). Once the database page's switch has chosen
# Staging (in a window 1000 units wide, where the switch ends the title bar's
# left group), the server box beside the row says that Staging is upcoming,
# and its "Back to Local" takes the switch back to Local and the box away.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: statusrow.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "statusrow.sh: $program is missing" >&2; exit 1; }

name=statusrow.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project/web"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

# 300 bytes of Go and 100 of TypeScript: Go holds 75.0% of the code (the
# .env below is a third file, of no language).
head -c 300 /dev/zero | tr '\0' 'x' >"$project/main.go"
head -c 100 /dev/zero | tr '\0' 'x' >"$project/web/app.ts"
# A database the project names: the App Manager's Database row opens its
# page (no server answers there, which the page only reports).
printf 'DATABASE_URL=postgres://shop:shop@127.0.0.1:9/shop\n' >"$project/.env"

start_program
open_project_by_load "$project"
view_shows "files · " && fail "the task page shows the status row: $(cat "$(view_dump)")"

# From the App Manager to the database page, whose title bar switch then
# chooses Staging.
open_database_page
# A window narrower than 1200 units keeps the switch, at the end of the
# title bar's left group.
xdotool windowsize --sync "$window" 1000 700 2>/dev/null || fail "the window could not be resized"
narrow_switch() {  # laid out at the new width (nothing drawn past it), with the switch
  awk '{ if ($1 + 0 > right) right = $1 + 0 } END { exit !(NR > 0 && right < 1000) }' "$(view_dump)" &&
    view_shows "Staging"
}
wait_for 10 narrow_switch || fail "the narrow title bar shows no environment switch: $(cat "$(view_dump)")"
click_view $(view_where "Staging")
show_terminals

upcoming() { view_shows "Staging is upcoming" && view_shows "Back to Local"; }
wait_for 10 upcoming || fail "the server box does not say that Staging is upcoming: $(cat "$(view_dump)")"
import -window root "$work/staging.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/staging.png" ]] || fail "the screenshot is empty"
box_gone() { ! view_shows "Staging is upcoming"; }
for try in 1 2 3; do
  click_view $(view_where "Back to Local")
  wait_for 5 box_gone && break
done
view_shows "Staging is upcoming" && fail "Back to Local left the server box: $(cat "$(view_dump)")"

summed_up() { view_shows "3 files · 1 folder" && view_shows "Go" && view_shows "75.0%"; }
wait_for 20 summed_up || fail "the status row does not sum up the project's languages: $(cat "$(view_dump)")"
import -window root "$work/status.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/status.png" ]] || fail "the screenshot is empty"

quit_from_menu
echo "statusrow.sh: the project's terminals show the status row with its file and folder counts and its first language, Go at 75.0%, and after the database page chose Staging from the title bar of a window 1000 units wide the server box said so until Back to Local"
