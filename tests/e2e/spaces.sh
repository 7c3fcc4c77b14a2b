#!/usr/bin/env bash
# The saved-spaces popup under a virtual X server, from an empty settings
# folder: ten folders, each opened as the project and saved by "Save space"
# in its tab's menu, are ten saved spaces; "Load space…" in the project
# tab's menu opens the popup under the tab with "Search spaces" and its
# first eight matches; typing narrows it, a
# click on a match opens that space (its tab appears, its terminal runs in
# its folder), a query that matches nothing says "No saved spaces", and
# Escape closes it. Closing that space while its terminal runs a program
# asks first.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: spaces.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "spaces.sh: $program is missing" >&2; exit 1; }

name=spaces.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
source "$(dirname "$0")/lib/question.sh"
start_xvfb 232 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/zulu" "$work/home"
names=(alpha bravo charlie delta echo foxtrot golf hotel india juliet)
for n in "${names[@]}"; do mkdir -p "$work/saved/$n"; done
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_POPUP_DUMP="$work/popup.txt" TESSALOO_GRID_DUMP="$work/grid.txt"

shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
hidden() { ! shows "$1"; }
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
popup_shows() { grep -q -- " $1\$" "$work/popup.txt" 2>/dev/null; }
popup_rows() { wc -l <"$work/popup.txt" 2>/dev/null; }
popup_closed() { [[ ! -s "$work/popup.txt" ]]; }
popup_at() { grep -m 1 -- " $1\$" "$work/popup.txt" | cut -d ' ' -f 1,2; }
click_at() {  # window x, y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool click 1
}
shot() { import -window root "$work/$1.png" 2>/dev/null || fail "no screenshot"; }
# Distinct colours in a part of the last screenshot (window x, y, w, h).
colours_in() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  convert "$work/$1.png" -crop "${4}x${5}+$((X + $2))+$((Y + $3))" -format %k info:
}

cd "$work/home" || fail "no folder to start in"
chooser_on_path
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowsize --sync "$window" 1000 640
xdotool windowmove --sync "$window" 0 0
xdotool windowfocus --sync "$window" 2>/dev/null
chevron_glyph=$(printf '\xee\x81\xad')
# The menu button of the tab named $1: the first chevron right of its name.
tab_menu() {
  local tx ty
  read -r tx ty <<<"$(where "$1")"
  grep -- " $chevron_glyph\$" "$work/views.txt" | sort -n -k 1 | awk -v x="$tx" '$1 > x { print $1, $2; exit }'
}
saved_as() { grep -q -- "name = \"$1\"" "$work/settings/spaces.toml" 2>/dev/null; }

# The program opens on its start page: the first folder is opened from
# there, the others by Ctrl+Shift+O; each is saved from its tab's menu.
for n in "${names[@]}"; do
  if [[ $n == alpha ]]; then open_project_by_load "$work/saved/$n"; else load_another_project "$work/saved/$n"; fi
  wait_for shows "$n" || fail "the title bar does not show the tab of $n: $(cat "$work/views.txt" 2>/dev/null)"
  menu=$(tab_menu "$n")
  [[ -n "$menu" ]] || fail "the tab of $n has no menu button: $(cat "$work/views.txt")"
  click_at $menu
  wait_for shows 'Save space' || fail "the tab menu of $n did not open: $(cat "$work/views.txt")"
  click_at $(where 'Save space')
  wait_for saved_as "$n" || fail "Save space did not save $n: $(cat "$work/settings/spaces.toml" 2>/dev/null)"
  wait_for hidden 'Save space' || fail "the tab menu of $n stayed open"
done
load_another_project "$work/demo"
wait_for shows demo || fail "the title bar does not show the project's tab: $(cat "$work/views.txt" 2>/dev/null)"

# The project's tab carries the menu with "Load space…".
chevron=$(where "$(printf '\xee\x81\xad')")
[[ -n "$chevron" ]] || fail "the project's tab has no menu button: $(cat "$work/views.txt")"
click_at $chevron
wait_for shows 'Load space…' || fail "the space menu did not open"
click_at $(where 'Load space…')
wait_for popup_shows 'Search spaces' || fail "Load space… did not open the saved-spaces popup"
wait_for hidden 'Load space…' || fail "the space menu stayed open"
# The search row and a page of eight of the ten, sorted by name.
(( $(popup_rows) == 9 )) || fail "the popup shows $(popup_rows) lines instead of 9: $(cat "$work/popup.txt")"
popup_shows alpha || fail "the popup does not list alpha: $(cat "$work/popup.txt")"
popup_shows india && fail "the popup lists past its page: $(cat "$work/popup.txt")"
sleep 0.3
shot open
read -r px py < <(popup_at alpha)
(( $(colours_in open $((px - 100)) $((py - 60)) 200 120) >= 3 )) || fail "the popup is not painted where it says"

# Typing narrows the list; a click on the match opens that space.
xdotool type --delay 60 ECH
wait_for popup_shows echo || fail "the popup lost echo: $(cat "$work/popup.txt")"
wait_for 5 bash -c "(( \$(wc -l <'$work/popup.txt') == 2 ))" || fail "typing did not narrow the popup: $(cat "$work/popup.txt")"
wait_for 5 popup_shows ECH || fail "the search field does not show what was typed: $(cat "$work/popup.txt")"
shot narrowed
click_at $(popup_at echo)
wait_for popup_closed || fail "the popup stayed open after a choice: $(cat "$work/popup.txt")"
wait_for shows echo || fail "the chosen space's tab did not appear: $(cat "$work/views.txt")"
shot chosen
sleep 1
xdotool type --delay 30 "pwd > $work/pwd.txt"
xdotool key Return
ran() { [[ "$(cat "$work/pwd.txt" 2>/dev/null)" == "$work/saved/echo" ]]; }
wait_for ran || fail "the chosen space's terminal did not run in its folder: $(cat "$work/pwd.txt" 2>/dev/null)"

# No match says so; Escape closes the popup.
chevron=$(where "$(printf '\xee\x81\xad')")
click_at $chevron
wait_for shows 'Load space…' || fail "the space menu did not open again"
click_at $(where 'Load space…')
wait_for popup_shows 'Search spaces' || fail "the popup did not open again"
xdotool type --delay 40 zzz
wait_for popup_shows 'No saved spaces' || fail "a query without a match does not say so: $(cat "$work/popup.txt")"
shot empty
xdotool key Escape
wait_for popup_closed || fail "Escape did not close the popup"

# Closing a space whose terminal runs a program asks first: Cancel keeps
# the space and the program, Close ends both.
click_at 500 420  # the space's terminal takes the keys again
sleep 0.5
xdotool type --delay 30 "/bin/sleep 3131"
xdotool key Return
sleeps() { pgrep -f "sleep 3131\$" >/dev/null; }
wait_for sleeps || fail "the space's terminal did not start sleep: $(cat "$work/grid.txt" 2>/dev/null | head -30)"
question_title="Close space"
close_echo() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  menu=$(tab_menu echo)
  [[ -n "$menu" ]] || fail "the tab of echo has no menu button: $(cat "$work/views.txt")"
  click_at $menu
  wait_for shows 'Close space' || fail "the tab menu of echo has no Close space: $(cat "$work/views.txt")"
  click_at $(where 'Close space')
}
close_echo
wait_for 10 find_question || fail "Close space over a running sleep asked nothing"
answer Escape
wait_for 10 question_gone || fail "Escape did not answer the question"
sleeps || fail "Cancel ended the space's sleep"
wait_for shows echo || fail "Cancel closed the space: $(cat "$work/views.txt")"
close_echo
wait_for 10 find_question || fail "the second Close space asked nothing"
answer Return
wait_for 10 question_gone || fail "Enter did not answer the question"
no_sleep() { ! sleeps; }
wait_for 10 no_sleep || fail "sleep still runs after Close"
wait_for hidden echo || fail "Close did not close the space: $(cat "$work/views.txt")"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "spaces.sh: the popup opens, narrows, opens a saved space and says when nothing matches; closing a space over a running program asks, and Cancel keeps it"
