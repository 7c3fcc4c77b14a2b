#!/usr/bin/env bash
# The board beside the Manager chat under a virtual X server: with the
# project's terminals laid out as cards and the chat open at the window's
# right, a card dragged to just left of the chat and held there pans the
# board under it: the board's own right edge, not the window's, is where
# the pan starts.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: boardchat.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "boardchat.sh: $program is missing" >&2; exit 1; }

name=boardchat.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 234 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
file="$work/demo/.tessaloo/workspace.json"

source "$(dirname "$0")/lib/program.sh"

manager_glyph=$'\xee\x90\x92'  # U+E412
shows() { view_shows "$1"; }
at_top() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
rightmost() { grep -- " $1\$" "$work/views.txt" | sort -n -k 1 | tail -n 1 | cut -d ' ' -f 1,2; }
saved() { [[ -f "$file" ]] && grep -q -- "$1" "$file"; }
saved_tight() { [[ -f "$file" ]] && tr -d ' \n' <"$file" | grep -q -- "$1"; }
move_to() {  # window x, y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
}

start_program
open_project_by_load "$work/demo"
show_terminals
wait_for 20 view_shows Canvas || fail "the title bar offers no Canvas layout: $(cat "$work/views.txt" 2>/dev/null)"
click_view $(at_top Canvas)
wait_for saved '"layout": "canvas"' || fail "the Canvas layout was not kept in the workspace"

# The chat opens at the right; its title lies 16 pixels inside its left edge.
button=$(rightmost "$manager_glyph")
[[ -n "$button" ]] || fail "the title bar shows no Manager button: $(cat "$work/views.txt")"
click_view $button
wait_for shows "No coding agent yet" || fail "the button did not open the chat: $(cat "$work/views.txt")"
read -r title_x _ <<<"$(rightmost Manager)"
chat_x=$((title_x - 16))
wait_for saved_tight '"pan":\[0,0\]' || fail "the board does not start unpanned: $(cat "$file")"

# The card's header, right of its name, is where it is picked up.
card_name() { grep -- " demo\$" "$work/views.txt" | awk '$2 > 100 { print $1, $2; exit }'; }
wait_for test -n "$(card_name)" || fail "the card shows no name: $(cat "$work/views.txt")"
read -r name_x name_y <<<"$(card_name)"
press_x=$((name_x + 150))
move_to "$press_x" "$name_y"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  move_to $((press_x + step * 10)) $((name_y + step * 10))
  sleep 0.05
done
# Held 20 pixels left of the chat, inside the board's right-hand band.
move_to $((chat_x - 20)) 300
panned() { saved_tight '"pan":\[[1-9]'; }
wait_for panned
held=$?
xdotool mouseup 1
(( held == 0 )) || fail "a card held beside the chat did not pan the board: $(tr -d ' \n' <"$file" | grep -o '"pan":[^]]*]')"

stop_program
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "boardchat.sh: a card held just left of the open Manager chat panned the board"
