#!/usr/bin/env bash
# A terminal pane under a virtual X server: the program opens one pane with
# its own shell, typed keys reach the shell, the picture shows the grid's
# text where the grid says it is, a resize refits the terminal, and closing
# the window ends the shell. The screenshot is kept under the build folder.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: terminal.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "terminal.sh: $program is missing" >&2; exit 1; }
[[ -x "$build/tessaloo_shell" ]] || { echo "terminal.sh: $build/tessaloo_shell is missing" >&2; exit 1; }

name=terminal.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime" "$work/cwd"
# TESSALOO_E2E_GPU=on runs the same checks with frames shown through the GPU path.
if [[ -n "${TESSALOO_E2E_GPU:-}" ]]; then
  mkdir -p "$work/settings"
  printf 'gpu = "%s"\n' "$TESSALOO_E2E_GPU" >"$work/settings/config.toml"
fi
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

start_terminal

# Keys typed into the window reach the shell.
xdotool type --window "$window" --delay 20 'echo hello > FILE'
xdotool key --window "$window" Return
has_file() { [[ "$(cat "$work/cwd/FILE" 2>/dev/null)" == "hello" ]]; }
wait_for 15 has_file || fail "FILE does not hold hello: '$(cat "$work/cwd/FILE" 2>/dev/null)'"

# The picture: the cells of the typed command hold glyph pixels, and the
# cells right of the grid's last text hold only the pane's background.
shows_command() { grep -q '^row .*echo hello > FILE' "$work/grid.txt"; }
wait_for 10 shows_command || fail "the grid does not show the command"
sleep 0.5
shot="$build/terminal-e2e.png"
import -window "$window" "$shot" 2>/dev/null || fail "no screenshot"
read -r ox oy <<<"$(field origin)"
read -r cw ch <<<"$(field cell)"
read -r cols rows <<<"$(field grid)"
(( cw > 0 && ch > 0 )) || fail "the dump has no cell size"
row_index=$(grep '^row ' "$work/grid.txt" | grep -n 'echo hello > FILE' | head -n 1 | cut -d: -f1)
row_index=$((row_index - 1))
line=$(grep '^row ' "$work/grid.txt" | sed -n "$((row_index + 1))p" | sed 's/^row //')
prefix=${line%%echo hello > FILE*}
col=${#prefix}
colours_in() {  # colours_in COL ROW COUNT: distinct colours in that run of cells
  convert "$shot" -crop "$(($3 * cw))x${ch}+$((ox + $1 * cw))+$((oy + $2 * ch))" +repage -format %k info:
}
for offset in 0 1 2 3 5 6 7 8 9 13 14 15 16; do  # the letters of "echo hello > FILE"
  n=$(colours_in $((col + offset)) "$row_index" 1)
  (( n >= 2 )) || fail "cell $((col + offset)),$row_index shows no glyph ($n colours); see $shot"
done
# The page's "Terminals" bar has its own row above the card: it covers none
# of the grid.
read -r _ bar_y <<<"$(view_where Terminals)"
[[ -n "$bar_y" ]] || fail "the Terminals bar is not shown"
(( bar_y + 18 + 8 <= oy - 42 - 24 )) || fail "the Terminals bar (text at y $bar_y) reaches the card at y $((oy - 42 - 24))"
run=$((cols - col - 17 - 6))
n=$(colours_in $((col + 17 + 4)) "$row_index" "$run")
(( n == 1 )) || fail "the cells past the text show $n colours; see $shot"
blank_row=$((rows - 1))
n=$(colours_in 0 "$blank_row" "$cols")
(( n == 1 )) || fail "the empty last row shows $n colours; see $shot"

# A smaller window refits the terminal: stty in the pane answers the new size.
xdotool windowsize --sync "$window" 900 600
refitted() { read -r c r <<<"$(field grid)"; [[ "$c $r" != "$cols $rows" ]]; }
wait_for 10 refitted || fail "the grid kept $cols x $rows after the resize"
read -r cols rows <<<"$(field grid)"
read -r ww wh <<<"$(field window)"
(( ww == 900 && wh == 600 )) || fail "the frame is ${ww}x$wh after the resize"
# The text area of the one card: 8 px margins, a 40 px top bar, the bar's
# 56 px row, 24 px padding, a 42 px header, and the status row's 30 px with
# 8 above it at the foot; at the right, the Log & Stats panel's 280 px
# column with 8 before it.
(( cols == (900 - 16 - 288 - 50) / cw && rows == (600 - 56 - 56 - 42 - 49 - 38) / ch )) ||
  fail "the grid is $cols x $rows, not what the card holds"
xdotool type --window "$window" --delay 20 'stty size > SIZE'
xdotool key --window "$window" Return
has_size() { [[ "$(cat "$work/cwd/SIZE" 2>/dev/null)" == "$rows $cols" ]]; }
wait_for 15 has_size || fail "stty size says '$(cat "$work/cwd/SIZE" 2>/dev/null)', not '$rows $cols'"

# With the settings' Close button on Quit (by default the window steps
# aside to the notch), closing the window ends the program and its shell.
close_button_quits
xdotool windowfocus --sync "$window" 2>/dev/null
press_close "$window"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "the program did not answer the close request"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
gone() { ! kill -0 "$shell_pid" 2>/dev/null; }
wait_for 5 gone || fail "the shell $shell_pid still runs after the window closed"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "terminal.sh: typing, painting, refitting and closing all work; screenshot $shot"
