#!/usr/bin/env bash
# Programs as people run them in a pane, under a virtual X server: typed
# characters outside the key map arrive once, htop quits on F10, dialog draws
# its box with line characters, and CJK text leaves ink in its cells.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: programs.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "programs.sh: $program is missing" >&2; exit 1; }
for tool in htop dialog; do
  command -v "$tool" >/dev/null || { echo "programs.sh: $tool is missing (tools/setup installs it)" >&2; exit 1; }
done

name=programs.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime" "$work/cwd"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

start_terminal
type_line() { xdotool type --window "$window" --delay 12 "$1"; xdotool key --window "$window" Return; }
child_runs() { pgrep -P "$shell_pid" -x "$1" >/dev/null; }

# Characters outside the key map: the typing tool binds a spare key to each.
type_line 'echo ü€日 > TYPED'
typed() { [[ "$(cat "$work/cwd/TYPED" 2>/dev/null)" == "ü€日" ]]; }
wait_for 15 typed || fail "TYPED holds '$(cat "$work/cwd/TYPED" 2>/dev/null)', not ü€日 once each"

# htop quits on F10.
type_line 'htop'
wait_for 15 child_runs htop || fail "htop did not start"
sleep 1
xdotool key --window "$window" F10
htop_gone() { ! child_runs htop; }
wait_for 10 htop_gone || fail "htop still runs after F10"

# dialog draws its box with line characters, not the letters that stand for them.
type_line 'dialog --msgbox boxed 6 24'
boxed() { grep -q '^row .*┌─*┐' "$work/grid.txt" && grep -q '^row .*│.*boxed' "$work/grid.txt"; }
wait_for 15 boxed || fail "dialog's box is not drawn in line characters: $(grep -m 3 'boxed\|lqq' "$work/grid.txt")"
grep -q '^row .*lqqq' "$work/grid.txt" && fail "the box shows the letters of the line-drawing set"
xdotool key --window "$window" Return
dialog_gone() { ! child_runs dialog; }
wait_for 10 dialog_gone || fail "dialog still runs after Enter"

# CJK text leaves ink in its cells (the system's CJK fonts include CFF ones).
type_line 'printf "\344\270\255\346\226\207 \355\225\234\352\270\200\n"'
cjk_shown() { grep -q '^row 中文 한글' "$work/grid.txt"; }
wait_for 15 cjk_shown || fail "the grid does not show the CJK line"
sleep 0.5
shot="$build/programs-e2e.png"
import -window "$window" "$shot" 2>/dev/null || fail "no screenshot"
read -r ox oy <<<"$(field origin)"
read -r cw ch <<<"$(field cell)"
row_index=$(grep '^row ' "$work/grid.txt" | grep -n '^row 中文 한글' | head -n 1 | cut -d: -f1)
row_index=$((row_index - 1))
colours_in() {  # colours_in COL ROW COUNT: distinct colours in that run of cells
  convert "$shot" -crop "$(($3 * cw))x${ch}+$((ox + $1 * cw))+$((oy + $2 * ch))" +repage -format %k info:
}
for col in 0 2 5 7; do  # each wide character takes two cells
  n=$(colours_in "$col" "$row_index" 2)
  (( n >= 3 )) || fail "the CJK character at cell $col,$row_index leaves no ink ($n colours); see $shot"
done
# Two different characters look different: the missing-glyph box would be the
# same twice. Hangul comes only from a CFF-outline face here.
cell_picture() { convert "$shot" -crop "$((2 * cw))x${ch}+$((ox + $1 * cw))+$((oy + $2 * ch))" +repage "$3"; }
for pair in "0 2" "5 7"; do
  read -r a b <<<"$pair"
  cell_picture "$a" "$row_index" "$work/a.png"
  cell_picture "$b" "$row_index" "$work/b.png"
  differing=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
  (( ${differing%.*} > 10 )) || fail "cells $a and $b show the same picture (the missing glyph?); see $shot"
done

# The settings' Close button on Quit (by default the window steps aside
# to the notch): the close request ends the program.
close_button_quits
xdotool windowfocus --sync "$window" 2>/dev/null
press_close "$window"
exited() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 10 exited || fail "the program did not answer the close request"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "programs.sh: typed characters, htop's F10, dialog's box and CJK ink all work; screenshot $shot"
