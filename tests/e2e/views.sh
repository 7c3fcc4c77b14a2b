#!/usr/bin/env bash
# The views' title bar under a virtual X server with a window manager: it
# shows the project's tab; a drag of its empty band moves the window by the
# drag's distance; the main menu opens on a click and closes on Escape; at
# rest nothing is drawn; "+" opens the folder search, where part of a
# folder's name and Enter open it as a space, whose tab appears beside the
# project's and whose terminal runs there; a tab menu's "Open a folder as a
# space…" asks the system's chooser for another; closed from its tab's
# menu a space goes and the project stays;
# the project closed, the start page lists it in Recent; the close button
# ends the program with the workspace saved.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: views.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "views.sh: $program is missing" >&2; exit 1; }
command -v openbox >/dev/null || { echo "views.sh: openbox is missing (tools/setup installs it)" >&2; exit 1; }

name=views.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 231 300 "$work/xvfb.log" || fail "$xvfb_problem"
# A bare X server has no window manager: a drag there moves nothing.
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
# A window mapped while the manager is still taking the screen can be left
# unmapped: start the program once the manager says it runs.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
for _ in $(seq 100); do wm_ready && break; sleep 0.1; done
wm_ready || fail "the window manager did not start"
trap '[[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null; cleanup' EXIT

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/alphabet" "$work/zulu" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_STATS=1

shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
hidden() { ! shows "$1"; }
# Window coordinates of the first text shown as $1.
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_at() {  # window x, y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool click 1
}
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot"; }
band_colours() {  # distinct colours of the title band in the last screenshot
  eval "$(xdotool getwindowgeometry --shell "$window")"
  convert "$work/$1.png" -crop "${WIDTH}x40+${X}+${Y}" -format %k info:
}

cd "$work/home" || fail "no folder to start in"
chooser_on_path
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowsize --sync "$window" 1000 640
xdotool windowmove --sync "$window" 40 40
xdotool windowfocus --sync "$window" 2>/dev/null
open_project_by_load "$work/demo"
show_terminals

# The title bar is the views': the project's tab, the menu and the window buttons.
wait_for shows demo || fail "the title bar does not show the project's tab: $(cat "$work/views.txt" 2>/dev/null)"
# The screen shows a frame a little after the dump says it was built.
band_drawn() { import -window root "$work/first.png" 2>/dev/null && (( $(band_colours first) >= 4 )); }
wait_for 20 band_drawn || fail "the title band holds only $(band_colours first) colours"

# A drag of the band's empty middle moves the window by the drag's distance.
eval "$(xdotool getwindowgeometry --shell "$window")"
x0=$X y0=$Y
xdotool mousemove $((X + 300)) $((Y + 20))
sleep 0.3
xdotool mousedown 1
sleep 0.2
xdotool mousemove $((X + 360)) $((Y + 60))
sleep 0.2
xdotool mousemove $((X + 420)) $((Y + 100))
sleep 0.3
xdotool mouseup 1
moved() { eval "$(xdotool getwindowgeometry --shell "$window")"; (( X == x0 + 120 && Y == y0 + 80 )); }
wait_for moved || fail "the drag moved the window from $x0,$y0 to $X,$Y instead of by 120,80"

# The main menu opens on a click and closes on Escape.
hamburger=$(where "$(printf '\xee\x84\x95')")
[[ -n "$hamburger" ]] || fail "no menu button in the title bar"
click_at $hamburger
wait_for shows 'Settings…' || fail "the main menu did not open"
shot menu
xdotool key Escape
wait_for hidden 'Settings…' || fail "Escape did not close the main menu"

# At rest, with the keyboard elsewhere, the window draws nothing.
# (The focused pane's prompt marker moves: another window takes the focus.)
xmessage -geometry +700+700 -name elsewhere "elsewhere" >/dev/null 2>&1 &
other_pid=$!
other=$(timeout 10 xdotool search --sync --onlyvisible --name '^elsewhere$' | head -n 1)
[[ -n "$other" ]] || fail "the other window did not appear"
xdotool mousemove 750 750
xdotool windowactivate --sync "$other" 2>/dev/null
rest=$(draws_at_rest)
[[ -n "$rest" ]] || fail "the window never came to rest: $(grep '^stats: ' "$work/app.log" | tail -n 1)"
(( rest == 0 )) || fail "the window drew $rest frames in a second at rest"
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null
xdotool windowactivate --sync "$window" 2>/dev/null

# "+" opens the folder search for a space: part of a folder's name and
# Enter open it as a space, whose tab appears beside the project's.
plus=$(where "$(printf '\xee\x84\xbd')")
[[ -n "$plus" ]] || fail "no + button in the title bar"
click_at $plus
wait_for shows 'Open here' || fail "+ did not open the folder search"
wait_for shows alphabet || fail "the folder search does not list the project's neighbours: $(cat "$work/views.txt")"
xdotool type --delay 40 alph
wait_for hidden zulu || fail "typing did not narrow the list"
xdotool key Return
wait_for hidden 'Open here' || fail "Enter did not close the folder search"
wait_for shows alphabet || fail "the space's tab did not appear: $(cat "$work/views.txt")"
shows demo || fail "the project's tab went when the space opened: $(cat "$work/views.txt")"
shot opened
space_shell() {
  local keeper shell
  for keeper in $(pgrep -P "$app_pid"); do
    for shell in $(pgrep -P "$keeper" -f tessaloo_shell); do
      [[ "$(readlink "/proc/$shell/cwd")" == "$work/alphabet" ]] && return 0
    done
  done
  return 1
}
wait_for 20 space_shell || fail "no shell runs in the space's folder"
xdotool type --delay 30 "pwd > $work/pwd.txt"
xdotool key Return
ran() { [[ "$(cat "$work/pwd.txt" 2>/dev/null)" == "$work/alphabet" ]]; }
wait_for ran || fail "the space's terminal did not run in its folder: $(cat "$work/pwd.txt" 2>/dev/null)"

# "Open a folder as a space…" in a tab's menu asks the system's chooser,
# titled so, and the folder it answers opens as another space.
chevron=$(printf '\xee\x81\xad')
tab_menu() {
  local tx ty
  read -r tx ty <<<"$(where "$1")"
  grep -- " $chevron\$" "$work/views.txt" | sort -n -k 1 | awk -v x="$tx" '$1 > x { print $1, $2; exit }'
}
click_at $(tab_menu demo)
wait_for shows 'Open a folder as a space…' || fail "the tab menu offers no Open a folder as a space…: $(cat "$work/views.txt")"
asked() { [[ ! -e "$chooser_dir/answer" ]]; }
printf '%s\n' "$work/zulu" >"$chooser_dir/answer"
click_at $(where 'Open a folder as a space…')
wait_for asked || fail "Open a folder as a space… did not ask the folder chooser: $(cat "$work/views.txt")"
grep -- "--directory" "$chooser_dir/calls" | grep -q -- "--title=Open a folder as a space" ||
  fail "the chooser was not asked for a folder to open as a space: $(cat "$chooser_dir/calls")"
wait_for shows zulu || fail "the chosen folder did not open as a space: $(cat "$work/views.txt")"
shows alphabet || fail "the space before went: $(cat "$work/views.txt")"
click_at $(tab_menu zulu)
wait_for shows 'Close space' || fail "the second space's tab menu did not open: $(cat "$work/views.txt")"
click_at $(where 'Close space')
wait_for hidden zulu || fail "Close space left the second space's tab: $(cat "$work/views.txt")"

# Closed from its tab's menu, the space goes and the project's tab stays;
# the project closed from its own tab's menu is in the start page's Recent.
click_at $(tab_menu alphabet)
wait_for shows 'Close space' || fail "the space's tab menu did not open: $(cat "$work/views.txt")"
click_at $(where 'Close space')
wait_for hidden alphabet || fail "Close space left the space's tab: $(cat "$work/views.txt")"
shows demo || fail "closing the space closed the project's tab: $(cat "$work/views.txt")"
wait_for hidden 'Close space' || fail "the space's tab menu stayed open"
click_at $(tab_menu demo)
wait_for shows 'Close space' || fail "the project's tab menu did not open: $(cat "$work/views.txt")"
click_at $(where 'Close space')
wait_for 20 shows Recent || fail "closing the project did not show the start page: $(cat "$work/views.txt")"
wait_for shows demo || fail "the start page's Recent does not list the project: $(cat "$work/views.txt")"
shot recent

# With the settings' Close button on Quit (by default it puts the window
# aside to the notch), the close button ends the program, the workspaces
# saved.
close_button_quits
# The window buttons are drawn, not written: the last one, 32 units wide,
# sits 16 units in from the right edge.
eval "$(xdotool getwindowgeometry --shell "$window")"
click_at $((WIDTH - 32)) 20
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for gone || fail "the close button did not end the program"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
for folder in demo; do
  [[ -s "$work/$folder/.tessaloo/workspace.json" ]] || fail "the workspace of $folder was not saved"
  grep -q "$work/$folder" "$work/$folder/.tessaloo/workspace.json" || fail "the saved workspace does not hold $folder"
done
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "views.sh: tab, drag, menu, rest, + to a space beside the project, Recent, and close all work"
