#!/usr/bin/env bash
# The terminal cards under a virtual X server: the title bar's switch lays
# the project's terminals out as cards on a board; a card's Close closes
# its terminal, a double click on its name renames it (Enter, the name
# trimmed), its collapse button folds it to its header, and after a
# restart the board comes back with the renamed, folded card and without
# the closed one. A drag of the empty board pans it, a drag of a card's
# corner resizes it, Ctrl+= zooms the board, and both hold after another
# restart.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: cards.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "cards.sh: $program is missing" >&2; exit 1; }

name=cards.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 231 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_GRID_DUMP="$work/grid.txt"
unset TESSALOO_STATS
file="$work/demo/.tessaloo/workspace.json"

source "$(dirname "$0")/lib/program.sh"

close_glyph=$'\xee\x86\xb2'     # U+E1B2
collapse_glyph=$'\xee\x81\xad'  # U+E06D
expand_glyph=$'\xee\x81\xaf'    # U+E06F

# Texts the views show below the title bar ("x y text" lines of the dump).
below_bar() { awk -v t="$1" '$2 > 44 { line = $0; sub(/^[0-9-]+ [0-9-]+ /, "", line); if (line == t) print $1, $2 }' \
  "$work/views.txt" 2>/dev/null; }
shown() { [[ -n "$(below_bar "$1")" ]]; }
# The last (rightmost) place of a text below the title bar, but on the
# header line of the Log & Stats panel beside the terminals, whose fold
# shows the same chevron.
last_at() {
  local log_y
  log_y=$(below_bar "Log & Stats" | head -n 1 | cut -d ' ' -f 2)
  below_bar "$1" | awk -v ly="${log_y:--1}" '$2 != ly' | sort -n | tail -n 1
}
# A card's Close, not the Terminals bar's (the bar's sits on the bar's line).
card_close_at() {
  local bar_y
  bar_y=$(grep -m 1 -- " Terminals\$" "$work/views.txt" | cut -d ' ' -f 2)
  below_bar "$close_glyph" | awk -v bar="${bar_y:--1}" '$2 != bar' | sort -n | tail -n 1
}
at_top() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_at() {  # window x, y [clicks]
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.3
  xdotool click --repeat "${3:-1}" --delay 90 1
  sleep 0.5
}
saved() { [[ -f "$file" ]] && grep -q -- "$1" "$file"; }
# The same in the file without its white space (arrays are written one item a line).
saved_tight() { [[ -f "$file" ]] && tr -d ' \n' <"$file" | grep -q -- "$1"; }
cards_saved() { [[ -f "$file" ]] && (( $(grep -c '"role"' "$file") == $1 )); }

start_program
open_project_by_load "$work/demo"
show_terminals
shows_top() { [[ -n "$(at_top "$1")" ]]; }
wait_for 20 shows_top Canvas || fail "the title bar offers no Canvas layout: $(cat "$work/views.txt" 2>/dev/null)"
read -r x y < <(at_top Canvas)
click_at "$x" "$y"
wait_for saved '"layout": "canvas"' || fail "the Canvas layout was not kept in the workspace"

# Three terminals: the newest card lies on top, the others' headers under it.
xdotool key ctrl+shift+n
wait_for 20 cards_saved 2 || fail "a second terminal was not saved as a card: $(cat "$file")"
xdotool key ctrl+shift+n
wait_for 20 cards_saved 3 || fail "three terminals were not saved as cards: $(cat "$file")"
wait_for shown "$close_glyph" || fail "no card header shows a Close button: $(cat "$work/views.txt")"

closed_at=$(card_close_at)
read -r x y <<<"$closed_at"
click_at "$x" "$y"
wait_for 20 cards_saved 2 || fail "Close did not close the card's terminal: $(cat "$file")"

# The second card's header is uncovered now (the window has drawn the board
# without the closed card): its name, double clicked, is a field.
uncovered() { [[ -n "$(card_close_at)" && "$(card_close_at)" != "$closed_at" ]]; }
wait_for 20 uncovered || fail "the closed card is still drawn: $(cat "$work/views.txt")"
read -r x y < <(last_at demo)
[[ -n "${x:-}" ]] || fail "the card's name is not shown: $(cat "$work/views.txt")"
# The field replaces the name. The window tells a double click by when it
# takes each press: a loaded machine that drew a frame between the two
# splits it, so it is given again while no field shows.
renaming() { ! shown demo; }
for _ in 1 2 3; do
  click_at "$x" "$y" 2
  wait_for 5 renaming && break
done
wait_for renaming || fail "a double click on the card's name shows no field: $(cat "$work/views.txt")"
xdotool key ctrl+a
xdotool type --delay 40 "  api server  "
xdotool key Return
wait_for saved '"name": "api server"' || fail "the renamed card's name was not saved trimmed: $(cat "$file")"
wait_for shown "api server" || fail "the card does not show its new name: $(cat "$work/views.txt")"

read -r x y < <(last_at "$collapse_glyph")
[[ -n "${x:-}" ]] || fail "no Collapse button: $(cat "$work/views.txt")"
click_at "$x" "$y"
wait_for saved '"collapsed": true' || fail "the folded card was not saved folded: $(cat "$file")"
import -window "$window" "$build/cards-e2e.png" 2>/dev/null
stop_program

start_program demo
show_terminals
wait_for 20 shown "api server" || fail "after a restart the renamed card is gone: $(cat "$work/views.txt" 2>/dev/null)"
shown "$expand_glyph" || fail "after a restart the card is not folded (no Expand button): $(cat "$work/views.txt")"
cards_saved 2 || fail "after a restart the closed card came back: $(cat "$file")"
saved '"layout": "canvas"' || fail "after a restart the layout is not the Canvas"

# A drag of the empty board pans it: 100 pixels left and 50 up move the view
# 100 and 50 units right and down. (The minimap holds the board's bottom
# right corner, and the Log & Stats panel the window's right edge.)
eval "$(xdotool getwindowgeometry --shell "$window")"
drag_x=$((X + WIDTH - 260 - 288 - 260))
xdotool mousemove "$drag_x" $((Y + HEIGHT - 180))
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((drag_x - step * 20)) $((Y + HEIGHT - 180 - step * 10))
  sleep 0.1
done
xdotool mouseup 1
wait_for saved_tight '"pan":\[100,50\]' || fail "the drag did not pan the board: $(grep -A3 '"canvas"' "$file")"

# A drag of the open card's bottom right corner resizes it: at least the
# natural card (a 90-column terminal), and the terminal follows.
open_card() {  # x y w h of the card that is not folded
  /usr/bin/python3 -c '
import json, sys
session = json.load(open(sys.argv[1]))["sessions"][0]
pan = session["canvas"]["pan"]
for node in session["nodes"]:
    if not node.get("collapsed"):
        print(int(node["x"] - pan[0]), int(node["y"] - pan[1]), int(node["w"]), int(node["h"]))
        break' "$file"
}
read -r cx cy cw0 ch0 < <(open_card)
[[ -n "${cw0:-}" ]] || fail "no open card in the workspace: $(cat "$file")"
# The board begins below the Terminals bar's row: 8 + 40 + 56 pixels down.
corner_x=$((cx + 8 + cw0 - 2)) corner_y=$((cy + 104 + ch0 - 2))
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + corner_x)) $((Y + corner_y))
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove $((X + corner_x + step * 50)) $((Y + corner_y + step * 10))
  sleep 0.1
done
xdotool mouseup 1
resized() { read -r _ _ w _ < <(open_card); [[ -n "${w:-}" ]] && (( w > cw0 && w % 8 == 0 )); }
wait_for resized || fail "a drag of the card's corner did not resize it: $(cat "$file")"
read -r _ _ cw1 ch1 < <(open_card)

# Ctrl+= twice zooms the board to 125 %, kept with the pan: the focused
# terminal is drawn with cells a quarter wider.
cell_width() { awk '$1 == "cell" { print $2; exit }' "$work/grid.txt" 2>/dev/null; }
wait_for test -s "$work/grid.txt" || fail "no grid was dumped"
unzoomed=$(cell_width)
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+equal
sleep 0.3
xdotool key --window "$window" ctrl+equal
wait_for saved_tight '"zoom":1.25' || fail "Ctrl+= did not zoom the board: $(grep -A3 '"canvas"' "$file")"
zoomed() { local c; c=$(cell_width); [[ -n "$c" ]] && (( c * 100 >= unzoomed * 115 )); }
wait_for zoomed || fail "the zoomed terminal's cells are $(cell_width) wide, not about 1.25 x $unzoomed"
stop_program

rm -f "$work/grid.txt"
start_program demo
show_terminals
wait_for 20 test -s "$work/grid.txt" || fail "after a restart no grid was dumped"
wait_for zoomed || fail "after a restart the board is not zoomed: cells $(cell_width) wide, $unzoomed at 100 %"
read -r _ _ cw2 ch2 < <(open_card)
[[ "$cw2 $ch2" == "$cw1 $ch1" ]] || fail "after a restart the resized card is ${cw2}x$ch2, not ${cw1}x$ch1"
saved_tight '"zoom":1.25' || fail "after a restart the zoom was not kept: $(grep -A3 '"canvas"' "$file")"
stop_program
echo "cards.sh: a card closed, renamed, folded and resized on the Canvas layout kept its state across a restart, the board panned by a drag and zoomed by Ctrl+= (kept too); screenshot $build/cards-e2e.png"
