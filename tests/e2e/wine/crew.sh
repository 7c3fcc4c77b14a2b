#!/usr/bin/env bash
# The Windows program under wine opening, from its start page, a project with tasks and no
# agents.json: the built-in crew is written and the tasks' agents are
# renumbered once; a second open changes neither file.
# $1 is the Windows build folder; WINEPREFIX names the wine prefix.
set -uo pipefail
build=${1:?usage: crew.sh <windows build folder>}
program="$build/tessaloo.exe"
[[ -f "$program" ]] || { echo "crew.sh: $program is missing" >&2; exit 1; }
: "${WINEPREFIX:?crew.sh: WINEPREFIX must name the wine prefix}"
export WINEDEBUG=-all

name=wine/crew.sh
source "$(dirname "$0")/../lib/run.sh"
source "$(dirname "$0")/../lib/xserver.sh"
source "$(dirname "$0")/../lib/start.sh"
source "$(dirname "$0")/../lib/project.sh"
source "$(dirname "$0")/../lib/wine.sh"
start_xvfb 331 400 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -p "$work/settings" "$work/old/.tessaloo"
printf 'close = "quit"\n' >"$work/settings/config.toml"
project=$(windows_path "$work/old")
export TESSALOO_DIR=$(windows_path "$work/settings")
export TESSALOO_VIEW_DUMP=$(windows_path "$work/views.txt")
view_dump_file="$work/views.txt"
unset TESSALOO_STATS

printf '%s\n' '{"tasks": [{"num": 1, "title": "a", "agent": 1, "subtasks": [{"title": "j", "done": false, "agent": 6}]},
  {"num": 2, "title": "b", "agent": 2}, {"num": 3, "title": "c", "agent": 7}]}' >"$work/old/.tessaloo/tasks.json"

agents_of() {
  /usr/bin/python3 -c '
import json, sys
tasks = json.load(open(sys.argv[1]))["tasks"]
print(" ".join(str(t.get("agent")) for t in tasks), "|",
      " ".join(str(j.get("agent")) for t in tasks for j in t.get("subtasks", [])))' "$1"
}
renumbered() { [[ "$(agents_of "$work/old/.tessaloo/tasks.json" 2>/dev/null)" == "None 1 5 | None" ]]; }
crew_written() { [[ -f "$work/old/.tessaloo/agents.json" ]]; }

# open_once opens the project from the start page and, once what the open
# writes is there (the crew, and on the first open the renumbered tasks),
# closes the window.
open_once() {
  rm -f "$work/views.txt"
  /usr/lib/wine/wine64 "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(find_window 30 '^Tessaloo$')
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowmap --sync "$window" 2>/dev/null
  open_project_by_file_dialog "$project"
  wait_for 30 crew_written || fail "the open wrote no agents.json"
  wait_for 30 renumbered || fail "the open left the tasks numbered '$(agents_of "$work/old/.tessaloo/tasks.json")'"
  close_by_alt_f4
}


open_once
/usr/bin/python3 -c '
import json, sys
crew = json.load(open(sys.argv[1]))
names = [crew["manager"]["name"]] + [m["name"] for m in crew["agents"]]
assert names == ["Manager", "Theo", "Juno", "Otto", "Nadia"], names' "$work/old/.tessaloo/agents.json" \
  || fail "agents.json does not hold the built-in crew"
before=$(sha256sum "$work/old/.tessaloo/tasks.json" "$work/old/.tessaloo/agents.json")
open_once
[[ "$(sha256sum "$work/old/.tessaloo/tasks.json" "$work/old/.tessaloo/agents.json")" == "$before" ]] \
  || fail "the second open changed tasks.json or agents.json"
echo "$name: the crew was written and the tasks renumbered once"
