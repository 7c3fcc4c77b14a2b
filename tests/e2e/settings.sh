#!/usr/bin/env bash
# The settings dialog under a virtual X server: the main menu's "Settings…"
# opens it with the text size as a select and, on this fresh settings
# folder without a start-up entry, "Start when I sign in" Off; its Accent
# row's Blue writes accent = "blue" into config.toml and the window takes
# that accent; picking the text size 125% by clicks writes
# font_size = 125 into config.toml, switching the set-up questions off
# writes setup_questions = false, and the pane's terminal refits to the
# larger text (stty in it answers fewer rows and columns). Quit then leaves
# nothing in the runtime folder.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: settings.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "settings.sh: $program is missing" >&2; exit 1; }

name=settings.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 236 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
# An empty settings folder: config.toml is the program's own to write.
mkdir -p "$work/settings" "$work/demo" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt"

shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
hidden() { ! shows "$1"; }
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
where_last() { grep -- " $1\$" "$work/views.txt" | tail -n 1 | cut -d ' ' -f 1,2; }
click_at() {  # window x, y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool click 1
}
stty_size() {  # the pane's rows and columns, as stty answers them
  rm -f "$work/demo/SIZE"
  xdotool type --window "$window" --delay 20 'stty size > SIZE'
  xdotool key --window "$window" Return
  wait_for 15 test -s "$work/demo/SIZE" || fail "stty did not answer"
  cat "$work/demo/SIZE"
}

cd "$work/home" || fail "no folder to start in"
chooser_on_path
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowsize --sync "$window" 1000 780
xdotool windowfocus --sync "$window" 2>/dev/null
open_project_by_load "$work/demo"
show_terminals
wait_for shows demo || fail "the project did not open: $(cat "$work/views.txt" 2>/dev/null)"
sleep 1
before=$(stty_size)

hamburger=$(where "$(printf '\xee\x84\x95')")
[[ -n "$hamburger" ]] || fail "no menu button in the title bar"
click_at $hamburger
wait_for shows 'Settings…' || fail "the main menu did not open"
click_at $(where 'Settings…')
wait_for shows 'Letter spacing' || fail "the settings dialog did not open: $(cat "$work/views.txt")"
shows 'Start when I sign in' || fail "the start-up row does not read in this system's words"
# A fresh settings folder has no start-up entry, and the row says so.
start_value=$(awk '/ Start when I sign in$/ { getline; sub(/^[0-9-]+ [0-9-]+ /, ""); print; exit }' "$work/views.txt")
[[ $start_value == Off ]] || fail "Start when I sign in reads \"$start_value\" with no start-up entry: $(ls -R "$HOME")"
# The accent: its row offers the colours; Blue is written to config.toml.
shows 'Accent' || fail "the settings dialog has no Accent row: $(cat "$work/views.txt")"
click_at $(where 'Default')
wait_for shows 'Blue' || fail "the accent select did not open: $(cat "$work/views.txt")"
click_at $(where_last 'Blue')
blue_saved() { grep -q '^accent = "blue"' "$work/settings/config.toml"; }
wait_for blue_saved || fail "config.toml did not get accent = \"blue\": $(cat "$work/settings/config.toml")"
# The views take the accent at once: the dialog's primary button is blue.
# A button's fill may blend a shade off the accent while it eases, so a
# few hundred pixels near it count.
blue_on_screen() {
  local near
  import -window root "$work/accent.png" 2>/dev/null || return 1
  near=$(convert "$work/accent.png" -fuzz 4% -fill '#FF00FF' -opaque '#2D64C8' -fill black +opaque '#FF00FF' \
           -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
  [[ -n "$near" ]] && (( near > 300 ))
}
wait_for blue_on_screen || fail "the window shows no blue accent after choosing it"
click_at $(where '100%')
wait_for shows '125%' || fail "the size select did not open"
click_at $(where_last '125%')
saved() { grep -q '^font_size = 125' "$work/settings/config.toml"; }
wait_for saved || fail "config.toml did not get font_size = 125: $(cat "$work/settings/config.toml")"
# The set-up questions below the rows (the rows scroll in a window this
# low): switching them off is written too.
shows_questions() {
  shows 'Ask setup questions for new projects' && return 0
  set -- $(where 'Letter spacing')
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 3 5
  return 1
}
wait_for shows_questions || fail "the dialog offers no set-up questions: $(cat "$work/views.txt")"
sleep 0.5
click_at $(where 'Ask setup questions for new projects')
asked_off() { grep -q '^setup_questions = false' "$work/settings/config.toml"; }
wait_for asked_off || fail "config.toml did not get setup_questions = false: $(cat "$work/settings/config.toml")"
import -window root "$work/settings.png" 2>/dev/null || fail "no screenshot"
click_at $(where_last 'Done')
wait_for hidden 'Letter spacing' || fail "Done did not close the dialog"
sleep 1
after=$(stty_size)
read -r rows_before cols_before <<<"$before"
read -r rows_after cols_after <<<"$after"
(( rows_after < rows_before && cols_after < cols_before )) ||
  fail "the terminal did not refit to larger text: $before before, $after after"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
# Quit leaves nothing of the running program in the runtime folder.
quit_from_menu
left=$(ls -A "$work/runtime")
[[ -z "$left" ]] || fail "Quit left this in XDG_RUNTIME_DIR: $left"
echo "settings.sh: Start when I sign in read Off on a fresh settings folder; the size picked in the settings dialog is saved and the terminal follows it ($before -> $after); Quit left the runtime folder empty"
