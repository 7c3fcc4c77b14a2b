#!/usr/bin/env bash
# The Dependencies view when the check cannot start, under a virtual X
# server from an empty settings folder: with no curl on the PATH, a project
# declaring left-pad opens from the start page, the App Manager's Package
# Manager row opens the view, and Check says in the sheet itself, not only in
# a notice, that the dependencies were not checked and why.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: depsnocurl.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "depsnocurl.sh: $program is missing" >&2; exit 1; }

name=depsnocurl.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 404 472 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/nocurl"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "dependencies": { "left-pad": "1.2.0" } }\n' >"$project/package.json"

# Every program of the system but curl.
for tool in /usr/bin/*; do
  [[ "$(basename "$tool")" == curl ]] || ln -s "$tool" "$work/nocurl/"
done
export PATH="$work/nocurl"
command -v curl >/dev/null && fail "curl is still on the PATH"

start_program
open_project_by_load "$project"

wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 20 view_shows "Package Manager" || fail "the App Manager has no Package Manager row: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "Package Manager")
  wait_for 5 view_shows "Dependencies" && break
done
view_shows "Dependencies" || fail "the Package Manager row did not open the Dependencies view: $(cat "$(view_dump)")"
wait_for 10 view_shows "left-pad" || fail "the Dependencies view does not list left-pad: $(cat "$(view_dump)")"
wait_for 10 view_shows "Check" || fail "the Dependencies view offers no Check: $(cat "$(view_dump)")"

click_view $(view_where "Check")
said="The dependencies were not checked: curl.exe could not start: curl was not found on PATH"
wait_for 30 view_shows "$said" || fail "the sheet does not say why nothing was checked: $(cat "$(view_dump)")"
view_shows "Vulnerable · not checked" || fail "the Vulnerable filter does not say nothing was checked: $(cat "$(view_dump)")"
view_shows "Vulnerable · 0" && fail "the sheet counts vulnerable packages though nothing was checked: $(cat "$(view_dump)")"
import -window root "$work/nocurl.png" 2>/dev/null || fail "no screenshot"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "depsnocurl.sh: with no curl on the PATH, Check said in the Dependencies sheet that the dependencies were not checked and why"
