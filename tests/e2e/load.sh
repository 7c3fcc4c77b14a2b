#!/usr/bin/env bash
# A first start under a virtual X server, from an empty settings folder:
# the start page offers its four ways to begin ("New" opens the New project
# dialog, "Clone…" opens its form, Cancel closes each); "Load…" asks the desktop's
# folder chooser (a stand-in zenity that answers a folder) and the folder
# opens as a project on its task page, with its terminals a key away; it is
# in the recent list and its .tessaloo folder is made; after a restart the
# start page lists it and a click reopens it on its task page.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: load.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "load.sh: $program is missing" >&2; exit 1; }

name=load.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere" "$work/shop"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_GRID_DUMP="$work/grid.txt"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"
field() { sed -n "s/^$1 //p" "$work/grid.txt" 2>/dev/null | head -n 1; }
listed() { grep -q "\"$work/shop\"" "$work/settings/recent.json" 2>/dev/null; }

# The settings folder does not exist yet: the program makes it.
[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
wait_for 20 view_shows "No workspaces yet" || fail "a first start does not show the empty recent list: $(cat "$(view_dump)" 2>/dev/null)"
for way in "Load…" "New" "Clone…" "Open layout…"; do
  view_shows "$way" || fail "the start page does not offer $way: $(cat "$(view_dump)")"
done

# New opens the New project dialog (a click the window took before it was
# ready is given again), and its Cancel closes it.
says_after_click() {  # says_after_click BUTTON TEXT
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "$1")
    wait_for 5 view_shows "$2" && return 0
  done
  return 1
}
says_after_click New "New project" || fail "New opened no New project dialog: $(cat "$(view_dump)")"
view_shows "Track changes with git" || fail "the New project dialog offers no git switch: $(cat "$(view_dump)")"
click_view $(view_where "Cancel")
dialog_closed() { ! view_shows "New project"; }
wait_for 5 dialog_closed || fail "Cancel did not close the New project dialog: $(cat "$(view_dump)")"
# "Clone…" opens its form, and the form's Cancel closes it again.
says_after_click "Clone…" "Clone a repository" || fail "Clone… opened no form: $(cat "$(view_dump)")"
click_view $(view_where "Cancel")
form_closed() { ! view_shows "Clone a repository"; }
wait_for 5 form_closed || fail "Cancel did not close the clone form: $(cat "$(view_dump)")"
import -window root "$work/not-built.png" 2>/dev/null || fail "no screenshot"

open_project_by_load "$work/shop"
wait_for 10 screenshot_shows_task_page "$work/task-page.png" || fail "the screenshot does not show the task page"
wait_for 5 listed || fail "recent.json does not list the loaded folder: $(cat "$work/settings/recent.json" 2>/dev/null)"
wait_for 5 test -d "$work/shop/.tessaloo" || fail "the loaded folder has no .tessaloo folder"
# Its terminals are a key away and run a shell in the folder.
show_terminals
wait_for 20 find_shell || fail "no shell runs in the loaded project"
has_grid() { [[ -n "$(field grid)" ]]; }
wait_for 20 has_grid || fail "the Terminals page draws no terminal"
shell_in() { [[ "$(readlink "/proc/$shell_pid/cwd")" == "$work/shop" ]]; }
wait_for shell_in || fail "the shell runs in $(readlink "/proc/$shell_pid/cwd"), not the project folder"
# And back to the task page.
for try in 1 2 3; do
  xdotool key --window "$window" ctrl+shift+k
  wait_for 5 task_page_shows && break
done
task_page_shows || fail "Ctrl+Shift+K did not go back to the task page: $(cat "$(view_dump)")"
quit_from_menu

# After a restart the start page lists it; a click reopens it on its task page.
start_program
wait_for 20 view_shows Recent || fail "the start page did not show after the restart: $(cat "$(view_dump)" 2>/dev/null)"
view_shows "No workspaces yet" && fail "the restart forgot the loaded project: $(cat "$(view_dump)")"
view_shows shop || fail "the start page does not list the loaded project: $(cat "$(view_dump)")"
open_recent shop
wait_for 20 task_page_shows || fail "the project did not reopen on its task page: $(cat "$(view_dump)")"
wait_for 10 screenshot_shows_task_page "$work/reopened.png" || fail "the screenshot does not show the task page"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "load.sh: Load… opened the chosen folder on its task page, and after a restart the start page brought it back"
