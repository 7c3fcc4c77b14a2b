#!/usr/bin/env bash
# The crew under a virtual X server, from an empty settings folder: a new
# project's first open writes the built-in crew, which the Agents sheet of
# the team room lists; Add there puts "Agent 5" into agents.json; after a
# quit, the project opened again from the start page's Recent reads the
# same crew, with "Agent 5", and leaves agents.json as it was. No open says
# anything of the crew. (Crew files the window does not write, linked,
# damaged or from before agents.json, are the App's project tests'.)
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: crew.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "crew.sh: $program is missing" >&2; exit 1; }

name=crew.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

shows() { [[ -n "$(where_any "$1")" ]]; }
where_any() { grep -m 1 -E -- "^[0-9]+ [0-9]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" "$work/views.txt" 2>/dev/null; }
click_text() {
  local line
  line=$(where_any "$1")
  [[ -n "$line" ]] || fail "'$1' is not shown: $(cat "$work/views.txt")"
  set -- $line
  click_view "$1" "$2"
}
# The crew's names in agents.json, the Manager first.
crew_file() {
  /usr/bin/python3 -c '
import json, sys
crew = json.load(open(sys.argv[1]))
print(" ".join([crew["manager"]["name"]] + [m["name"] for m in crew["agents"]]))' "$project/.tessaloo/agents.json" 2>/dev/null
}
# Nothing said of the crew: none of the crew's notices is shown.
no_crew_notice() {
  local said
  said=$(grep -E -- " The agents (could not be read|were not saved)\$| The crew file is damaged\$" "$work/views.txt")
  [[ -z "$said" ]] || fail "an open said: $said"
}
# open_agents_sheet COUNT: the team room's Agents button (the settings
# glyph in the prompt panel, the lowest one on the page) opens the sheet,
# which counts COUNT.
open_agents_sheet() {
  local glyph button
  glyph=$(printf '\xee\x85\x94')
  team_room() { grep -qF -- " $glyph" "$work/views.txt" 2>/dev/null; }
  wait_for team_room || fail "the task page shows no team room: $(cat "$work/views.txt")"
  button=$(grep -F -- " $glyph" "$work/views.txt" | sort -n -k 2 | tail -n 1)
  local try
  for try in 1 2 3; do
    click_view $(cut -d ' ' -f 1,2 <<<"$button")
    wait_for 5 shows "$1" && return 0
  done
  fail "the Agents button did not open the sheet counting $1: $(cat "$work/views.txt")"
}

start_program
open_project_by_load "$project"
builtin="Manager Theo Juno Otto Nadia"
crew_written() { [[ "$(crew_file)" == "$builtin" ]]; }
wait_for crew_written || fail "the first open did not write the built-in crew: '$(crew_file)'"
open_agents_sheet "4 of 10"
for member in Theo Juno Otto Nadia; do
  shows "$member" || fail "the Agents sheet does not list $member: $(cat "$work/views.txt")"
done
no_crew_notice
click_text "Add"
added() { [[ "$(crew_file)" == "$builtin Agent 5" ]]; }
wait_for added || fail "Add did not write Agent 5 to agents.json: '$(crew_file)'"
wait_for shows "5 of 10" || fail "the sheet does not count the new agent: $(cat "$work/views.txt")"
xdotool key --window "$window" Escape
sheet_closed() { ! shows "5 of 10"; }
wait_for sheet_closed || fail "Escape did not close the Agents sheet"
before=$(sha256sum <"$project/.tessaloo/agents.json")
stop_program

# Opened again: the same crew, read as it was saved.
start_program shop
open_agents_sheet "5 of 10"
shows "Agent 5" || fail "the crew read again lost Agent 5: $(cat "$work/views.txt")"
no_crew_notice
[[ "$(sha256sum <"$project/.tessaloo/agents.json")" == "$before" ]] ||
  fail "opening the project again changed agents.json: '$(crew_file)'"
xdotool key --window "$window" Escape
wait_for sheet_closed || fail "Escape did not close the Agents sheet"
stop_program
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"

echo "crew.sh: the first open wrote the built-in crew, the Agents sheet listed it and added Agent 5, and the project opened again read the same crew and left agents.json as it was"
