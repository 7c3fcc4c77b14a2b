#!/usr/bin/env bash
# The workspace note under a virtual X server: typed into with a bold word,
# still typed into after the window is resized, saved a second after the
# change and shown again with its bold run after a restart.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: notes.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "notes.sh: $program is missing" >&2; exit 1; }

name=notes.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 231 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/demo" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS
file="$work/demo/.tessaloo/workspace.json"

source "$(dirname "$0")/lib/program.sh"

note_saved() { [[ -f "$file" ]] && grep -q "$1" "$file"; }

# Distinct colours in a rectangle of the window: X Y W H.
colours_in() {
  import -window "$window" "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "${3}x${4}+${1}+${2}" +repage -format %k info:
}

# The first line of the note's text, from the card's geometry: the card is
# 4/5 of the one pane's card below its 42-pixel header (the pane's card
# fills the area 8 pixels in from the window's sides and bottom and 104 below
# its top, under the top bar and the "Terminals" bar), its text 101 pixels
# below its top and 21 inside its left edge.
first_line_box() {
  local width height
  read -r width height < <(xdotool getwindowgeometry --shell "$window" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p' | tr '\n' ' ')
  local area_x=8 area_y=$((104 + 42)) area_w=$((width - 16))
  local area_h=$((height - 8 - area_y))
  local card_x=$((area_x + (area_w - area_w * 4 / 5) / 2)) card_y=$((area_y + (area_h - area_h * 4 / 5) / 2))
  echo "$((card_x + 21)) $((card_y + 101)) 200 14"
}

start_program
open_project_by_load "$work/demo"
show_terminals
xdotool key ctrl+shift+e
sleep 0.5
xdotool type --delay 40 "plan the release"
# The last word becomes bold; what is typed after it is not.
xdotool key ctrl+shift+Left ctrl+b End ctrl+b
sleep 0.3
xdotool windowsize --sync "$window" 1000 640 2>/dev/null || fail "the window could not be resized"
sleep 1
# The keyboard stays with the note after the resize.
xdotool type --delay 40 " now"
wait_for note_saved '"text": "plan the release now"' || fail "the note was not saved with what was typed after the resize"
wait_for note_saved '"styles": "9-16:b"' || fail "the note's bold word was not saved: $(grep -A4 '"note"' "$file")"
stop_program

start_program demo
show_terminals
read -r x y w h < <(first_line_box)
before=$(colours_in "$x" "$y" "$w" "$h") || fail "no screenshot"
xdotool key ctrl+shift+e
# The screen shows the note a frame after the key.
text_drawn() { after=$(colours_in "$x" "$y" "$w" "$h") && (( after > 4 )); }
wait_for 20 text_drawn || fail "the note's first line shows ${after:-no} colours (before opening it: $before): no text"
cp "$work/shot.png" "$build/notes-e2e.png" 2>/dev/null
grep -q '"styles": "9-16:b"' "$file" || fail "the bold run is gone from the workspace file"

# A pane's note written from its shell shows when that note is opened and
# is saved with the pane. Escape puts the workspace note away.
xdotool key Escape
sleep 0.5
xdotool type --delay 30 "\"$program\" note write 'from the shell'"
xdotool key Return
wait_for note_saved '"note": "from the shell"' || fail "the pane's note was not saved with it"
read -r x y w h < <(first_line_box)
before=$(colours_in "$x" "$y" "$w" "$h") || fail "no screenshot"
xdotool key ctrl+shift+j
pane_note_drawn() { after=$(colours_in "$x" "$y" "$w" "$h") && (( after > 4 && after != before )); }
wait_for 20 pane_note_drawn || fail "the pane's note shows ${after:-no} colours (before: $before): no text"
stop_program
echo "notes.sh: the workspace note kept its text and bold word across a resize and a restart, and a pane note written from its shell showed; screenshot $build/notes-e2e.png"
