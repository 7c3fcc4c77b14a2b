#!/usr/bin/env bash
# Closing a pane or quitting while its shell runs a program asks first,
# under a virtual X server: a pane note is kept with the workspace before
# anything is asked, then Ctrl+Shift+W over a running vim opens the
# question, Cancel keeps the pane and vim, Alt+F4 asks before quitting, and
# Close ends the pane and vim. (A note the workspace cannot keep stops the
# close: the notes' own tests hold that.) $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: closeprompt.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "closeprompt.sh: $program is missing" >&2; exit 1; }
command -v vim >/dev/null || { echo "closeprompt.sh: vim is missing (tools/setup installs it)" >&2; exit 1; }

name=closeprompt.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/question.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime" "$work/cwd"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
unset TESSALOO_STATS
start_terminal
# The settings' Close button on Quit (by default a close request puts the
# window aside to the notch): a close request here is a quit.
close_button_quits
xdotool windowfocus --sync "$window" 2>/dev/null

xdotool type --window "$window" --delay 12 'vim -u NONE notes.txt'
xdotool key --window "$window" Return
vim_runs() { pgrep -P "$shell_pid" -x vim >/dev/null; }
wait_for 15 vim_runs || fail "vim did not start"
vim_pid=$(pgrep -P "$shell_pid" -x vim | head -n 1)
sleep 1
xdotool type --window "$window" --delay 12 'iunsaved words'
xdotool key --window "$window" Escape

# The questions are titled "Close pane" and "Quit tessaloo".
question_title="Close pane"

# A pane note is kept with the workspace (the project's workspace.json):
# it stops no close, which goes on to the question.
xdotool key --window "$window" ctrl+shift+j
sleep 0.5
xdotool type --window "$window" --delay 12 'draft'
xdotool key --window "$window" Escape

# Cancel: the question goes, the pane and vim stay.
xdotool key --window "$window" ctrl+shift+w
wait_for 10 find_question || fail "Ctrl+Shift+W over vim closed without a question"
note_kept() { grep -q 'draft' "$work/cwd/.tessaloo/workspace.json" 2>/dev/null; }
wait_for note_kept || fail "the close did not keep the pane's note with the workspace: $(cat "$work/cwd/.tessaloo/workspace.json" 2>&1)"
vim_runs || fail "vim ended while the question was open"
answer Escape
wait_for 10 question_gone || fail "Escape did not answer the question"
sleep 1
vim_runs || fail "Cancel ended vim"
grep -q '^row unsaved words' "$work/grid.txt" || fail "the pane no longer shows vim's text"

# Quitting asks too; Cancel keeps everything running.
question_title="Quit tessaloo"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" alt+F4
wait_for 10 find_question || fail "quitting over vim asked nothing"
answer Escape
wait_for 10 question_gone || fail "Escape did not answer the quit question"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "Cancel on the quit question ended the program"
vim_runs || fail "Cancel on the quit question ended vim"

# Close: the pane goes and vim with it.
question_title="Close pane"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+shift+w
wait_for 10 find_question || fail "the second Ctrl+Shift+W asked nothing"
answer Return
wait_for 10 question_gone || fail "Enter did not answer the question"
vim_gone() { ! kill -0 "$vim_pid" 2>/dev/null && ! kill -0 "$shell_pid" 2>/dev/null; }
wait_for 10 vim_gone || fail "vim or its shell still runs after Close"

# With nothing running in a pane, quitting asks nothing.
if kill -0 "$app_pid" 2>/dev/null; then
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" alt+F4
  exited() { ! kill -0 "$app_pid" 2>/dev/null; }
  wait_for 15 exited || fail "the program did not quit at the prompt (a question: $(find_question && echo yes || echo no))"
fi
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "closeprompt.sh: the questions keep the pane on Cancel and close it on Close; quitting at the prompt asks nothing"
