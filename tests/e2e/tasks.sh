#!/usr/bin/env bash
# The task page under a virtual X server: Ctrl+Shift+K shows it over the
# terminals; a task typed in the task box with an @mention of an agent and
# sent with Enter shows as a row labelled with the folder's prefix and is in
# tasks.json; a click on the row opens its sheet, where Edit changes the
# title and Save keeps it; Delete acts on its second click only; each change
# is there again after a restart. Then the attach button takes two files at
# once from the file chooser (a stand-in that answers two paths) as two
# chips; typed on at once, without a click back into the box, "@" and part
# of a file's name offers the project's file, which Enter writes into the
# text; the task sent holds both.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: tasks.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "tasks.sh: $program is missing" >&2; exit 1; }

name=tasks.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 173 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/dataViewer"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/bin"
# No coding agent is installed here: sent tasks wait in the backlog.
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin"
unset TESSALOO_STATS

tasks_file="$project/.tessaloo/tasks.json"
shows() { grep -q -F -- " $1" "$work/views.txt" 2>/dev/null; }
where() { grep -m 1 -F -- " $1" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_text() {
  local at
  at=$(where "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(cat "$work/views.txt")"
  xdotool mousemove --window "$window" ${at% *} ${at#* }
  sleep 0.3
  xdotool click --window "$window" 1
  sleep 0.5
}
# The titles and labels in tasks.json, one a line.
saved() {
  /usr/bin/python3 -c '
import json, sys
store = json.load(open(sys.argv[1]))
for t in store["tasks"]:
    print("%s-%02d %s" % (store["prefix"], t["num"], t["title"]))' "$tasks_file" 2>/dev/null
}
# The first time by Load…, then from the start page's recent list.
open_page() {
  if [[ -z "${loaded_once:-}" ]]; then
    start_program
    open_project_by_load "$project"
    loaded_once=1
  else
    start_program dataViewer
  fi
  wait_for shows "Auto" || fail "the project did not open on its task page: $(cat "$work/views.txt")"
}

open_page
xdotool type --window "$window" --delay 40 "Fix the chart @"
wait_for shows "Give it to an agent" || fail "typing @ offered no agent: $(cat "$work/views.txt")"
xdotool key --window "$window" Return
sleep 0.5
xdotool key --window "$window" Return
has_task() { [[ "$(saved)" == "DV-01 Fix the chart @Theo" ]]; }
wait_for has_task || fail "tasks.json does not hold the sent task: $(saved)"
wait_for shows "DV-01" || fail "no row shows the new task"

# The sheet: edit the title and save it.
click_text "Fix the chart @Theo"
wait_for shows "Edit" || fail "a click on the row did not open its sheet"
click_text "Edit"
wait_for shows "Edit task" || fail "Edit did not open the form"
sleep 0.5
xdotool key --window "$window" ctrl+a
sleep 0.3
xdotool type --window "$window" --delay 30 "Fix the bar chart"
sleep 0.5
# The notice that no coding agent reads the task may lie over Save.
toast_gone() { ! shows "The Manager can't read it"; }
wait_for 20 toast_gone || fail "the notice did not go away"
click_text "Save"
renamed() { [[ "$(saved)" == "DV-01 Fix the bar chart" ]]; }
wait_for renamed || fail "Save did not keep the new title: $(saved)"
stop_program

open_page
wait_for shows "Fix the bar chart" || fail "the edit was not there after a restart"
click_text "Fix the bar chart"
wait_for shows "Delete" || fail "the sheet did not open again"
click_text "Delete"
sleep 1
[[ "$(saved)" == "DV-01 Fix the bar chart" ]] || fail "one click on Delete deleted the task"
click_text "Click to confirm"
gone() { [[ -z "$(saved)" ]]; }
wait_for gone || fail "the second click did not delete the task: $(saved)"
stop_program

open_page
sleep 1
shows "Fix the bar chart" && fail "the deleted task came back after a restart"
[[ -z "$(saved)" ]] || fail "tasks.json holds tasks after the restart: $(saved)"
stop_program

# Two files from one pick, and an @ mention of a project file.
mkdir -p "$project/docs" "$project/src" "$project/node_modules/chart"
printf 'notes\n' >"$project/docs/chart-notes.md"
printf 'x\n' >"$project/src/chart.js"
printf 'x\n' >"$project/node_modules/chart/chart-notes.md"
cat >"$work/bin/zenity" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/zenity-args"
printf '%s\n%s\n' "$project/docs/chart-notes.md" "$project/src/chart.js"
EOF
chmod +x "$work/bin/zenity"
open_page
# The attach button is the composer's "+" glyph, the lowest one on the page.
attach=$(grep -F -- $'\xee\x84\xbd' "$work/views.txt" | sort -k2 -n | tail -n 1 | cut -d ' ' -f 1,2)
[[ -n "$attach" ]] || fail "no attach button is shown: $(cat "$work/views.txt")"
xdotool mousemove --window "$window" ${attach% *} ${attach#* }
sleep 0.3
xdotool click --window "$window" 1
two_chips() { shows "chart-notes.md" && shows "chart.js"; }
wait_for two_chips || fail "the two picked files are not chips: $(cat "$work/views.txt")"
grep -qx -- "--multiple" "$work/zenity-args" || fail "the chooser was not asked for several files: $(cat "$work/zenity-args")"
# The box has the keyboard again after the pick: typing goes straight on.
sleep 0.5
xdotool type --window "$window" --delay 40 "Read @chart-n"
wait_for shows "Mention a file" || fail "typing @chart-n offered no file: $(cat "$work/views.txt")"
[[ $(grep -c -F -- " chart-notes.md" "$work/views.txt") -ge 2 ]] || fail "the file is not offered beside its chip"
xdotool key --window "$window" Return
sleep 0.5
xdotool key --window "$window" Return
sent_with_files() {
  /usr/bin/python3 -c '
import json, sys
t = json.load(open(sys.argv[1]))["tasks"][-1]
ok = t["prompt"].startswith("Read @docs/chart-notes.md") and [f.rsplit("/", 1)[-1] for f in t["files"]] == ["chart-notes.md", "chart.js"]
sys.exit(0 if ok else 1)' "$tasks_file" 2>/dev/null
}
wait_for sent_with_files || fail "tasks.json does not hold the mention and both files: $(cat "$tasks_file")"
stop_program

echo "tasks.sh: a task sent with an @mention was saved as DV-01 and shown, edited and deleted in its sheet, and each change outlived a restart; two files from one pick and an @ file mention went with the next task"
