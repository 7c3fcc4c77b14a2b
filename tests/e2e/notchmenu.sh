#!/usr/bin/env bash
# Quitting from the notch under a virtual X server, which has no tray, from
# an empty settings folder: a folder loaded from the start page, Alt+F4
# puts the window aside for the notch (the default close), a right click on
# the notch opens its menu of "Show tessaloo" and "Quit tessaloo" (seen in
# the screenshot), Escape closes it, and its Quit ends the program with
# status 0.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: notchmenu.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "notchmenu.sh: $program is missing" >&2; exit 1; }

name=notchmenu.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 261 330 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere" "$work/demo"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"

[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
open_project_by_load "$work/demo"

# Alt+F4 puts the window aside: the notch comes, the window goes, the
# program runs on.
hidden() { ! xdotool search --onlyvisible --name '^Tessaloo$' >/dev/null 2>&1; }
# The keys are typed as a user types them (not sent to a window): the
# program sees the keyboard as it is.
for _try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key alt+F4 2>/dev/null
  wait_for 5 hidden && break
done
hidden || fail "Alt+F4 left the main window shown"
notch=$(find_window 10 '^tessaloo-notch$' --onlyvisible) || fail "no notch appeared after Alt+F4"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended instead of stepping aside"

# Its menu, from a right click on the notch.
tray=""
tray_shown() {
  tray=$(xdotool search --onlyvisible --name '^tessaloo-traymenu$' 2>/dev/null | head -n 1)
  [[ -n "$tray" ]]
}
open_menu() {
  local try
  for try in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$notch")"
    # The pointer comes into the notch first: its right click acts where the pointer rests.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
    sleep 0.3
    xdotool mousemove $((X + 8 + 10 + 12)) $((Y + 20))
    sleep 0.3
    xdotool click 3
    wait_for 5 tray_shown && return 0
  done
  return 1
}
open_menu || fail "a right click on the notch opened no menu"
eval "$(xdotool getwindowgeometry --shell "$tray")"
(( WIDTH > 150 && HEIGHT > 60 )) || fail "the notch's menu is ${WIDTH}x$HEIGHT"
# Its items are drawn: text in more than a few colours over the menu.
menu_drawn() {
  import -window root "$work/menu.png" 2>/dev/null || return 1
  local colours
  colours=$(convert "$work/menu.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -format %k info: 2>/dev/null)
  [[ -n "$colours" ]] && (( colours > 8 ))
}
wait_for 10 menu_drawn || fail "the notch's menu shows nothing"
cp "$work/menu.png" "$build/notchmenu-e2e.png" 2>/dev/null

# Escape closes it (the menu has the keyboard once it shows) and leaves the
# program running.
xdotool key Escape
tray_gone() { ! tray_shown; }
wait_for 10 tray_gone || fail "Escape did not close the notch's menu"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended when its menu closed"

# "Quit tessaloo", the second item, ends the program: a click on it, in the
# lower half of the menu (the window holds the menu 12 pixels below its top
# and 24 above its bottom, room for its shadow).
open_menu || fail "a right click on the notch opened no menu the second time"
eval "$(xdotool getwindowgeometry --shell "$tray")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + 12 + (HEIGHT - 36) * 3 / 4))
sleep 0.3
xdotool click 1
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 ended || fail "Quit tessaloo in the notch's menu did not end the program"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "notchmenu.sh: Alt+F4 put the window aside for the notch, whose right-click menu showed and closed with Escape, and its Quit ended the program with status 0; screenshot $build/notchmenu-e2e.png"
