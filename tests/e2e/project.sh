#!/usr/bin/env bash
# A project under a virtual X server: a folder loaded from the start page
# opens as the project, its panes and their folders are saved a second after
# a change, with Eco Mode switched on its project brief is written and follows
# its files, and after a
# restart its recent entry brings the same panes back in the same folders.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: project.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "project.sh: $program is missing" >&2; exit 1; }

name=project.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo/sub" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"

typed() {
  xdotool type --delay 30 "$1"
  xdotool key Return
}

saved_folders() {
  local file="$work/demo/.tessaloo/workspace.json"
  [[ -f "$file" ]] && (( $(grep -o '"dir"' "$file" | wc -l) == $1 ))
}

# The project opens in its folder: the first pane's shell starts there.
start_program
open_project_by_load "$work/demo"
switch_eco_on "$work/demo"
show_terminals
typed "touch first"
wait_for test -e "$work/demo/first" || fail "the pane did not start in the project folder"
typed "cd sub && touch moved"
wait_for test -e "$work/demo/sub/moved" || fail "the shell did not move into sub"
# The project brief is written once Eco Mode is on, and again once a source file comes.
brief="$work/demo/.tessaloo/brief.md"
wait_for test -f "$brief" || fail "no project brief was written"
[[ "$(head -n 1 "$brief")" == "# demo: project brief" ]] || fail "the brief begins: $(head -n 1 "$brief")"
typed "touch app.py"
wait_for grep -qF 'Top folders: `sub/` (' "$brief" || fail "the brief did not follow the files: $(cat "$brief")"
sleep 0.5  # its prompt reports the folder
# A second pane starts where the focused one is.
xdotool key ctrl+shift+n
sleep 1.5
typed "touch second"
wait_for test -e "$work/demo/sub/second" || fail "the new pane did not start in the focused pane's folder"
wait_for saved_folders 2 || fail "the workspace was not saved with two panes"
grep -q "sub" "$work/demo/.tessaloo/workspace.json" || fail "the saved panes lost their folder"
stop_program

# After a restart both panes are back, the focused one in sub.
start_program demo
show_terminals
children() { (( $(pgrep -P "$app_pid" | wc -l) == 2 )); }
wait_for children || fail "the restart brought back $(pgrep -P "$app_pid" | wc -l) shells, not 2"
typed "pwd > where"
wait_for test -e "$work/demo/sub/where" || fail "the restored pane is not in its folder"
stop_program
echo "project.sh: the project opened, wrote its brief, was saved and came back with its panes after a restart"
