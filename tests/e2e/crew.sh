#!/usr/bin/env bash
# The crew under a virtual X server: a project with tasks and no agents.json
# gets the built-in crew written at its first open and its tasks' agents
# renumbered once; later opens change nothing. A project whose agents.json
# cannot be written (its .tessaloo folder is a link) keeps its files as they
# are; a damaged processes.json is kept aside as it was, and a damaged
# agents.json is kept aside as it was before the built-in crew takes its
# place, and renumbers no task. A processes.json's commands do not run when
# the project opens.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: crew.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "crew.sh: $program is missing" >&2; exit 1; }

name=crew.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

# Opens the project $1 from the start page, lets it settle, and quits.
# open_once FOLDER [notice]: opens the folder as a project and takes a
# screenshot; with "notice", once a notice shows in its corner (or 20 s
# passed), else after a moment in which a notice would have shown.
open_once() {
  cd "$work/elsewhere" || fail "no folder to start in"
  rm -f "$work/views.txt"
  chooser_on_path
  "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null
  open_project_by_load "$1"
  show_terminals  # the notices' corner then shows the terminal's plain background
  if [[ "${2:-}" == notice ]]; then
    notice_shown() { import -window root "$work/shot.png" 2>/dev/null && (( $(notice_colours) > 10 )); }
    wait_for 20 notice_shown
  else
    sleep 1.5
  fi
  import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
  quit_from_menu
}

# Colours in the corner where notices stand: one when none shows.
# Above the status row at the terminals' foot.
notice_colours() {
  convert "$work/shot.png" -crop 360x70+904+682 +repage -format %k info:
}

# The agent numbers of the tasks in the tasks.json $1, then of their jobs.
agents_of() {
  /usr/bin/python3 -c '
import json, sys
tasks = json.load(open(sys.argv[1]))["tasks"]
print(" ".join(str(t.get("agent")) for t in tasks), "|",
      " ".join(str(j.get("agent")) for t in tasks for j in t.get("subtasks", [])))' "$1"
}

tasks='{"prefix": "T", "tasks": [
  {"num": 1, "title": "a", "agent": 1, "subtasks": [{"title": "j", "done": false, "agent": 6}]},
  {"num": 2, "title": "b", "agent": 2},
  {"num": 3, "title": "c", "agent": 6},
  {"num": 4, "title": "d", "agent": 7, "subtasks": [{"title": "k", "done": false, "agent": 3}]}]}'

# A project from before agents.json: renumbered at the first open only.
mkdir -p "$work/old/.tessaloo"
printf '%s\n' "$tasks" >"$work/old/.tessaloo/tasks.json"
open_once "$work/old"
[[ -f "$work/old/.tessaloo/agents.json" ]] || fail "the first open wrote no agents.json"
(( $(notice_colours) == 1 )) || fail "the migration showed a notice"
/usr/bin/python3 -c '
import json, sys
crew = json.load(open(sys.argv[1]))
names = [crew["manager"]["name"]] + [m["name"] for m in crew["agents"]]
assert names == ["Manager", "Theo", "Juno", "Otto", "Nadia"], names' "$work/old/.tessaloo/agents.json" \
  || fail "agents.json does not hold the built-in crew"
got=$(agents_of "$work/old/.tessaloo/tasks.json")
[[ "$got" == "None 1 None 5 | None 2" ]] || fail "the first open renumbered the tasks to '$got'"
before=$(sha256sum "$work/old/.tessaloo/tasks.json" "$work/old/.tessaloo/agents.json")
open_once "$work/old"
open_once "$work/old"
[[ "$(sha256sum "$work/old/.tessaloo/tasks.json" "$work/old/.tessaloo/agents.json")" == "$before" ]] \
  || fail "a later open changed tasks.json or agents.json"

# agents.json cannot be written through a linked .tessaloo: no task moves.
mkdir -p "$work/linked" "$work/target"
printf '%s\n' "$tasks" >"$work/target/tasks.json"
ln -s "$work/target" "$work/linked/.tessaloo"
original=$(sha256sum <"$work/target/tasks.json")
open_once "$work/linked" notice
(( $(notice_colours) > 10 )) || fail "no notice said the agents were not saved"
open_once "$work/linked"
[[ ! -e "$work/target/agents.json" ]] || fail "agents.json was written through the link"
[[ "$(sha256sum <"$work/target/tasks.json")" == "$original" ]] || fail "tasks were renumbered without agents.json"

# A cloned project's processes.json: opening it runs none of its commands.
mkdir -p "$work/cloned/.tessaloo"
printf '{"processes": [{"name": "web", "dir": "", "cmd": "touch %s/ran"}]}\n' "$work" \
  >"$work/cloned/.tessaloo/processes.json"
open_once "$work/cloned"
[[ ! -e "$work/ran" ]] || fail "opening the project ran a command of its processes.json"

# A damaged processes.json is reported and kept aside as it was.
printf '{"processes": [' >"$work/cloned/.tessaloo/processes.json"
open_once "$work/cloned" notice
(( $(notice_colours) > 10 )) || fail "no notice said the processes could not be read"
[[ "$(cat "$work/cloned/.tessaloo/processes.broken-1.json" 2>/dev/null)" == '{"processes": [' ]] ||
  fail "the damaged processes.json was not kept aside as it was"

# A damaged agents.json is kept aside as it was, and the tasks are left as
# they are.
mkdir -p "$work/damaged/.tessaloo"
printf '%s\n' "$tasks" >"$work/damaged/.tessaloo/tasks.json"
printf '{"agents": [' >"$work/damaged/.tessaloo/agents.json"
open_once "$work/damaged" notice
(( $(notice_colours) > 10 )) || fail "no notice said the agents could not be read"
[[ "$(cat "$work/damaged/.tessaloo/agents.broken-1.json" 2>/dev/null)" == '{"agents": [' ]] ||
  fail "the damaged agents.json was not kept aside as it was"
/usr/bin/python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$work/damaged/.tessaloo/agents.json" ||
  fail "the crew in use was not written in place of the damaged agents.json"
[[ "$(agents_of "$work/damaged/.tessaloo/tasks.json")" == "1 2 6 7 | 6 3" ]] || fail "a damaged crew renumbered the tasks"

echo "crew.sh: the crew was written and the tasks renumbered once; linked crews were left alone, damaged crews and process lists were kept aside, and no command ran on open"
