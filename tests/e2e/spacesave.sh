#!/usr/bin/env bash
# Saving a space under a virtual X server, from an empty settings folder: a
# project saved from its tab's menu is a space; another project opened by
# Ctrl+Shift+O loads it beside itself with "Load space…"; its
# terminal gets a note, Ctrl+S in the note writes the space to spaces.toml;
# an unsaved change of that note stops the quit each time it is asked for;
# once saved, the space closes and the project's page is shown again;
# "Load space…" lists it, and choosing it opens it again with its terminal
# and its note as they were saved.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: spacesave.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "spacesave.sh: $program is missing" >&2; exit 1; }

name=spacesave.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 233 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/zulu" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_POPUP_DUMP="$work/popup.txt"
unset TESSALOO_STATS
saved="$work/settings/spaces.toml"

source "$(dirname "$0")/lib/program.sh"

shows() { view_shows "$1"; }
hidden() { ! view_shows "$1"; }
popup_shows() { grep -q -- " $1\$" "$work/popup.txt" 2>/dev/null; }
popup_at() { grep -m 1 -- " $1\$" "$work/popup.txt" | cut -d ' ' -f 1,2; }
popup_closed() { [[ ! -s "$work/popup.txt" ]]; }
file_holds() { [[ -f "$1" ]] && grep -qF -- "$2" "$1"; }
chevron=$(printf '\xee\x81\xad')
# The menu button of the tab named $1: the first chevron right of its name.
tab_menu() {
  local tx ty
  read -r tx ty <<<"$(view_where "$1")"
  grep -- " $chevron\$" "$(view_dump)" | sort -n -k 1 | awk -v x="$tx" '$1 > x { print $1, $2; exit }'
}
# Types a command into the focused terminal and waits for the file it writes.
run_in_pane() {  # command, file it writes
  rm -f "$2"
  xdotool type --delay 30 "$1"
  xdotool key Return
  wait_for 20 test -s "$2"
}

start_program
open_project_by_load "$work/zulu"
wait_for shows zulu || fail "the title bar does not show the project's tab: $(cat "$(view_dump)")"

# Saved from its tab's menu, the project is a space to load beside another.
click_view $(tab_menu zulu)
wait_for shows 'Save space' || fail "the project's tab menu did not open: $(cat "$(view_dump)")"
click_view $(view_where 'Save space')
wait_for file_holds "$saved" 'name = "zulu"' || fail "Save space did not write the project as a space: $(cat "$saved" 2>/dev/null)"

# Another folder opened as the project (Ctrl+Shift+O), on its task page.
load_another_project "$work/demo"
wait_for 20 task_page_shows || fail "Ctrl+Shift+O did not open demo on its task page: $(cat "$(view_dump)")"
wait_for shows demo || fail "the title bar does not show demo's tab: $(cat "$(view_dump)")"

# Its tab's "Load space…" opens zulu as a space beside it, with a terminal in it.
click_view $(tab_menu demo)
wait_for shows 'Load space…' || fail "the project's tab menu did not open: $(cat "$(view_dump)")"
click_view $(view_where 'Load space…')
wait_for popup_shows zulu || fail "the popup does not list the saved space: $(cat "$work/popup.txt" 2>/dev/null)"
click_view $(popup_at zulu)
wait_for popup_closed || fail "the popup stayed open after a choice"
wait_for shows zulu || fail "the space's tab did not appear: $(cat "$(view_dump)")"
run_in_pane "pwd > $work/pwd.txt" "$work/pwd.txt" || fail "the space's terminal did not run a command"
[[ "$(cat "$work/pwd.txt")" == "$work/zulu" ]] || fail "the space's terminal runs in $(cat "$work/pwd.txt")"

# Its note, saved with Ctrl+S, goes into spaces.toml with the space.
xdotool key ctrl+shift+j
sleep 0.5
xdotool type --delay 40 "remember the milk"
xdotool key ctrl+s
wait_for file_holds "$saved" 'notes = ["remember the milk"]' || fail "Ctrl+S did not save the space's note: $(cat "$saved" 2>/dev/null)"
file_holds "$saved" 'name = "zulu"' || fail "the space was saved under another name: $(cat "$saved")"
file_holds "$saved" "dir = \"$work/zulu\"" || fail "the space was saved without its folder: $(cat "$saved")"

# An unsaved change of the note stops the quit, and stops it again: the
# note is shown with the keyboard, and Ctrl+S there saves the change. The
# save gave the keyboard back: the note is closed and opened again.
xdotool key ctrl+shift+j
sleep 0.3
xdotool key ctrl+shift+j
sleep 0.5
xdotool key End
xdotool type --delay 40 " today"
quit_once() {
  local menu=$'\xee\x84\x95' try
  for try in 1 2 3; do
    click_view $(view_where "$menu")
    wait_for 5 shows "Quit tessaloo" && break
  done
  shows "Quit tessaloo" || fail "the main menu offers no Quit tessaloo: $(cat "$(view_dump)")"
  click_view $(view_where "Quit tessaloo")
  wait_for hidden "Quit tessaloo" || fail "the main menu stayed open"
}
quit_once
quit_once
kill -0 "$app_pid" 2>/dev/null || fail "a quit ended the program over an unsaved space note"
xdotool key ctrl+s
wait_for file_holds "$saved" 'notes = ["remember the milk today"]' ||
  fail "after two refused quits the note did not have the keyboard to save it: $(cat "$saved")"

# Saved, the space closes; "Load space…" lists it and opens it again.
click_view $(tab_menu zulu)
wait_for shows 'Close space' || fail "the space's tab menu did not open: $(cat "$(view_dump)")"
click_view $(view_where 'Close space')
wait_for hidden zulu || fail "the saved space did not close: $(cat "$(view_dump)")"
wait_for task_page_shows || fail "closing the space did not show the project's tab: $(cat "$(view_dump)")"
click_view $(tab_menu demo)
wait_for shows 'Load space…' || fail "the project's tab menu did not open: $(cat "$(view_dump)")"
click_view $(view_where 'Load space…')
wait_for popup_shows 'Search spaces' || fail "Load space… did not open the saved-spaces popup"
wait_for popup_shows zulu || fail "the popup does not list the saved space: $(cat "$work/popup.txt")"
click_view $(popup_at zulu)
wait_for popup_closed || fail "the popup stayed open after a choice"
wait_for shows zulu || fail "the loaded space's tab did not appear: $(cat "$(view_dump)")"
run_in_pane "\"$program\" note read > $work/note.txt" "$work/note.txt" ||
  fail "the loaded space's terminal did not read its note"
[[ "$(cat "$work/note.txt")" == "remember the milk today" ]] || fail "the loaded space's note holds: $(cat "$work/note.txt")"
run_in_pane "pwd > $work/pwd.txt" "$work/pwd.txt" || fail "the loaded space's terminal did not run a command"
[[ "$(cat "$work/pwd.txt")" == "$work/zulu" ]] || fail "the loaded space's terminal runs in $(cat "$work/pwd.txt")"

quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "spacesave.sh: a project saved as a space loaded beside another, closing it showed the project again, its note saved with Ctrl+S went into spaces.toml, an unsaved change stopped two quits, and Load space… gave the space back with its note"
