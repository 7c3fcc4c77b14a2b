#!/usr/bin/env bash
# An empty project folder under a virtual X server, from an empty settings
# folder: opened from the start page, its App Manager shows the "No app yet"
# card with "Set up a stack" and "Skip" in place of the item list; "Set up a
# stack" opens the set-up wizard for that folder; the wizard's Skip writes
# the skip into the project's project.json, and the App Manager then shows
# its plain empty list, the offer not made again.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: emptyfolder.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "emptyfolder.sh: $program is missing" >&2; exit 1; }

name=emptyfolder.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 431 497 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/blank"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

click_text() {
  local at
  at=$(view_where "$1") || return 1
  [[ -n "$at" ]] || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
}

start_program
open_project_by_load "$project"
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 20 view_shows "No app yet" || fail "the empty folder's App Manager offers no set-up: $(cat "$(view_dump)")"
view_shows "This folder is empty. Answer a few questions and tessaloo makes the app, installs what it needs and starts it." ||
  fail "the card does not say what the set-up does: $(cat "$(view_dump)")"
view_shows "Skip" || fail "the card offers no Skip: $(cat "$(view_dump)")"
view_shows "No items yet" && fail "the empty list is drawn beside the offer: $(cat "$(view_dump)")"
import -window root "$work/offer.png" 2>/dev/null || fail "no screenshot could be taken"

wizard_shown() { view_shows "How do you want to set up projects?" || view_shows "Help Decide"; }
for try in 1 2 3; do
  click_text "Set up a stack" || fail "the card has no Set up a stack: $(cat "$(view_dump)")"
  wait_for 5 wizard_shown && break
done
wizard_shown || fail "Set up a stack opened no wizard: $(cat "$(view_dump)")"
view_shows "$project" || fail "the wizard is not for the project's folder: $(cat "$(view_dump)")"

# The wizard is drawn over the page: its Skip is the last one drawn.
skipped() { grep -q '"skipped": *true' "$project/.tessaloo/project.json" 2>/dev/null; }
for try in 1 2 3; do
  at=$(grep -- " Skip$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  [[ -n "$at" ]] || fail "the wizard offers no Skip: $(cat "$(view_dump)")"
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
  wait_for 5 skipped && break
done
skipped || fail "Skip wrote nothing into project.json: $(cat "$project/.tessaloo/project.json" 2>&1)"
wait_for 20 view_shows "No items yet" || fail "after Skip the App Manager shows no plain list: $(cat "$(view_dump)")"
view_shows "No app yet" && fail "the offer is made again after Skip: $(cat "$(view_dump)")"

quit_from_menu
echo "emptyfolder.sh: the empty folder's App Manager offered a set-up, Set up a stack opened the wizard for it, and its Skip was kept, the offer gone"
