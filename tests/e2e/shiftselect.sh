#!/usr/bin/env bash
# Shift takes the mouse back from a program that asked for mouse reports,
# under a virtual X server: in a project's pane, vim with `mouse=a` shows a
# file; a drag with Shift held selects its words in the pane (vim hears
# nothing of it and stays in normal mode), and Ctrl+Shift+C copies them.
# A drag without Shift is vim's own: it starts vim's visual mode.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: shiftselect.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "shiftselect.sh: $program is missing" >&2; exit 1; }
command -v vim >/dev/null || { echo "shiftselect.sh: vim is missing (tools/setup installs it)" >&2; exit 1; }
command -v xclip >/dev/null || { echo "shiftselect.sh: xclip is missing" >&2; exit 1; }

name=shiftselect.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
start_xvfb 1181 1250 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime" "$work/cwd"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS
printf 'alpha beta gamma\n' >"$work/cwd/words.txt"
start_terminal

xdotool type --window "$window" --delay 12 "vim -u NONE -c 'set nocompatible showmode mouse=a' words.txt"
xdotool key --window "$window" Return
grid_shows() { grep -q -- "$1" "$work/grid.txt" 2>/dev/null; }
wait_for 15 grid_shows '^row alpha beta gamma' || fail "vim did not show the file: $(cat "$work/grid.txt")"
sleep 1

read -r ox oy <<<"$(field origin)"
read -r cw ch <<<"$(field cell)"
# drag FROM_COLUMN TO_COLUMN on the first row, at the middle of the cells.
drag() {
  local X Y WIDTH HEIGHT SCREEN WINDOW col
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local y=$((Y + oy + ch / 2))
  xdotool mousemove $((X + ox + $1 * cw + cw / 2)) $y
  sleep 0.2
  xdotool mousedown 1
  for (( col = $1 + 1; col <= $2; col++ )); do
    xdotool mousemove $((X + ox + col * cw + cw / 2)) $y
    sleep 0.05
  done
  sleep 0.2
  xdotool mouseup 1
}

xdotool keydown shift
drag 0 9
xdotool keyup shift
sleep 0.5
xdotool key --window "$window" ctrl+shift+c
copied() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "alpha beta" ]]; }
wait_for 10 copied || fail "a Shift drag over vim's text copied \"$(xclip -o -selection clipboard 2>/dev/null)\", not \"alpha beta\""
grid_shows 'VISUAL' && fail "vim heard the Shift drag: $(cat "$work/grid.txt")"

# Without Shift the drag is vim's: its visual mode.
drag 0 4
wait_for 10 grid_shows 'VISUAL' || fail "a drag without Shift did not reach vim: $(cat "$work/grid.txt")"
xdotool key --window "$window" Escape
xdotool type --window "$window" --delay 12 ':q!'
xdotool key --window "$window" Return
echo "shiftselect.sh: a Shift drag over vim selected and copied its words, a plain drag was vim's"
