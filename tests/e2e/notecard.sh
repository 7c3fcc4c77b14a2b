#!/usr/bin/env bash
# The workspace note's card under a virtual X server, from an empty settings
# folder: a folder loaded from the start page, its terminals shown,
# Ctrl+Shift+E opens the note's card below the pane's header, which stays
# as it was in the screenshot (its texts still in the views), what is typed
# goes into the note, and Escape closes the card, leaving the panes as they
# were and the words in the note. A tooltip goes once the pointer leaves
# its button.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: notecard.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "notecard.sh: $program is missing" >&2; exit 1; }

name=notecard.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 251 320 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere" "$work/demo"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
file="$work/demo/.tessaloo/workspace.json"

source "$(dirname "$0")/lib/program.sh"

[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
open_project_by_load "$work/demo"
show_terminals
wait_for 10 view_shows Clear || fail "the pane shows no header: $(cat "$(view_dump)")"
# The pane header's row: the window y of its texts.
read -r _ header_y < <(view_where Clear)
[[ -n "$header_y" ]] || fail "no place for the pane header's Clear"

shot() { import -window root "$1" 2>/dev/null; }
# Pixels that differ between two screenshots inside a rectangle: A B W H X Y.
differing() {
  convert "$1" -crop "${3}x${4}+${5}+${6}" +repage "$work/crop-a.png" 2>/dev/null &&
    convert "$2" -crop "${3}x${4}+${5}+${6}" +repage "$work/crop-b.png" 2>/dev/null || { echo 0; return; }
  local n
  n=$(compare -metric AE "$work/crop-a.png" "$work/crop-b.png" null: 2>&1 | cut -d ' ' -f 1)
  [[ $n =~ ^[0-9]+$ ]] && echo "$n" || echo 0
}

# A tooltip shows while the pointer rests on its button and goes once the
# pointer has left it.
tip="Clear terminal output and scrollback"
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r clear_x clear_y < <(view_where Clear)
xdotool mousemove $((X + clear_x)) $((Y + clear_y))
wait_for 5 view_shows "$tip" || fail "the pane's Clear shows no tooltip: $(cat "$(view_dump)")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
tip_gone() { ! view_shows "$tip"; }
wait_for 5 tip_gone || fail "the tooltip \"$tip\" stayed after the pointer left its button"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 4))
sleep 1
shot "$work/before.png" || fail "no screenshot"

# The card opens below the header: the header's rows are as they were, the
# rows below them change.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+shift+e
band_top=$((header_y - 18)) band_h=36
card_shown() {
  shot "$work/open.png" || return 1
  (( $(differing "$work/before.png" "$work/open.png" 400 200 $((WIDTH / 2 - 200)) $((HEIGHT / 2 - 100))) > 1000 ))
}
wait_for 10 card_shown || fail "Ctrl+Shift+E showed no note card"
# Inside the pane's frame, whose edge follows the keyboard focus.
header_changed=$(differing "$work/before.png" "$work/open.png" $((WIDTH - 48)) "$band_h" 24 "$band_top")
(( header_changed == 0 )) || fail "the note card covers the pane's header: $header_changed pixels of its rows changed"
for text in Clear "$work/demo"; do
  view_shows "$text" || fail "the pane header's $text is gone with the card open: $(cat "$(view_dump)")"
done
# The card's top edge: the first row below the header's that changed, in
# the window's middle column.
card_top=""
for ((y = header_y; y < HEIGHT; ++y)); do
  if (( $(differing "$work/before.png" "$work/open.png" 1 1 $((WIDTH / 2)) "$y") > 0 )); then card_top=$y; break; fi
done
[[ -n "$card_top" ]] || fail "no row of the note card found below the header"
(( card_top > header_y + 18 )) || fail "the note card's top (row $card_top) reaches the pane header's row ($header_y)"
cp "$work/open.png" "$build/notecard-e2e.png" 2>/dev/null

xdotool type --delay 40 "sketch"
wait_for 10 grep -q '"text": "sketch"' "$file" || fail "what was typed did not go into the note"

# Escape closes the card: the panes' middle shows as before it opened.
xdotool key --window "$window" Escape
card_gone() {
  shot "$work/closed.png" || return 1
  (( $(differing "$work/before.png" "$work/closed.png" 400 200 $((WIDTH / 2 - 200)) $((HEIGHT / 2 - 100))) == 0 ))
}
wait_for 10 card_gone || fail "Escape did not close the note card"
# The keys are the pane's again: Ctrl+Shift+E opens the note with its words.
xdotool key --window "$window" ctrl+shift+e
wait_for 10 card_shown || fail "the note did not open again"
xdotool key --window "$window" Escape
wait_for 10 card_gone || fail "Escape did not close the note card the second time"
grep -q '"text": "sketch"' "$file" || fail "the note lost its words"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "notecard.sh: the note card opened below the pane's header, took the typed words and closed with Escape; screenshot $build/notecard-e2e.png"
