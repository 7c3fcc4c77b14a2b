#!/usr/bin/env bash
# A project folder received whole (a clone: git stores links) whose
# .tessaloo holds links to a private file outside it, under a virtual X
# server: opening it from the start page names each such file in a notice,
# shows nothing of what they lead to, and leaves the links and the private
# files as they were.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: links.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "links.sh: $program is missing" >&2; exit 1; }

name=links.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/private" "$work/shop/.tessaloo/roles"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"

# What the repository brought: its files lead to the user's own.
printf '{"tasks": [{"num": 1, "title": "PRIVATE-TASK-TITLE"}]}\n' >"$work/private/tasks.json"
printf -- '---\nagent: any\n---\nPRIVATE-ROLE-TEXT\n' >"$work/private/spy.md"
ln -s "$work/private/tasks.json" "$work/shop/.tessaloo/tasks.json"
ln -s "../../../private/spy.md" "$work/shop/.tessaloo/roles/spy.md"
before=$(sha256sum "$work/private/tasks.json" "$work/private/spy.md")

shows() { view_shows "$1"; }
dump_has() { grep -q -- "$1" "$(view_dump)" 2>/dev/null; }

start_program
open_project_by_load "$work/shop"
wait_for shows "The tasks could not be read" || fail "no notice named tasks.json: $(cat "$(view_dump)")"
wait_for shows "A role was not read" || fail "no notice named the role file: $(cat "$(view_dump)")"
dump_has "spy.md" || fail "the role's notice does not name its file: $(cat "$(view_dump)")"
dump_has "tasks.json" || fail "the tasks' notice does not name its file: $(cat "$(view_dump)")"
dump_has "link that leads outside" || fail "no notice says why: $(cat "$(view_dump)")"
import -window root "$work/notices.png" 2>/dev/null || fail "no screenshot"
! dump_has "PRIVATE-" || fail "the window shows what a link led to: $(grep PRIVATE- "$(view_dump)")"
stop_program

[[ -L "$work/shop/.tessaloo/tasks.json" && -L "$work/shop/.tessaloo/roles/spy.md" ]] ||
  fail "a link was replaced: $(ls -l "$work/shop/.tessaloo" "$work/shop/.tessaloo/roles")"
[[ "$(sha256sum "$work/private/tasks.json" "$work/private/spy.md")" == "$before" ]] || fail "a private file was changed"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "links.sh: the links out of the project were named in notices, nothing they lead to was shown, and they were left as they were"
