#!/usr/bin/env bash
# Quitting in Zen mode while a coding agent works asks first, under a virtual
# X server: a project opened from the start page runs Codex (a stand-in
# that reads its prompts) in its pane, the main menu's Zen mode steps aside
# to the notch, and the notch's close button asks "Quit tessaloo" in a
# question of its own (the window's notice line is hidden in Zen mode). No
# keeps the program and Codex running; Yes quits at once, with no second
# question.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: zenquit.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "zenquit.sh: $program is missing" >&2; exit 1; }

name=zenquit.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/question.sh"
start_xvfb 901 970 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd" "$work/bin"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export HOME="$work/home"
unset TESSALOO_STATS XDG_CONFIG_HOME
# Codex needs an account: a stand-in that takes prompts until its input ends.
printf '#!/bin/sh\nwhile read -r line; do :; done\n' >"$work/bin/codex"
chmod +x "$work/bin/codex"
export PATH="$work/bin:$PATH"

start_terminal
xdotool type --window "$window" --delay 12 'codex'
xdotool key --window "$window" Return
codex_runs() { pgrep -P "$shell_pid" -f "$work/bin/codex" >/dev/null; }
wait_for 15 codex_runs || fail "codex did not start in the pane"

# Zen mode from the main menu: the window steps aside to the notch.
menu=$'\xee\x84\x95'
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "$menu")
  wait_for 5 view_shows 'Zen mode' && break
done
view_shows 'Zen mode' || fail "the main menu offers no Zen mode: $(cat "$(view_dump)")"
click_view $(view_where 'Zen mode')
hidden() { ! xdotool search --onlyvisible --name '^Tessaloo$' >/dev/null 2>&1; }
wait_for 10 hidden || fail "the main window stayed in Zen mode"
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch in Zen mode"

question_title="Quit tessaloo"
# The notch's close button, the capsule's right end. A click the capsule
# missed on a loaded machine is given again while no question came.
quit_by_notch() {
  local try
  for try in 1 2 3; do
    eval "$(xdotool getwindowgeometry --shell "$notch")"
    xdotool mousemove $((X + WIDTH - 8 - 10 - 13)) $((Y + 20))
    sleep 0.3
    xdotool click 1
    wait_for 5 find_question && return 0
    kill -0 "$app_pid" 2>/dev/null || return 1
  done
  return 1
}
gone() { ! kill -0 "$app_pid" 2>/dev/null; }

quit_by_notch || fail "quitting in Zen mode while Codex works asked nothing$(gone && echo ' and the program ended')"
answer Escape
wait_for 10 question_gone || fail "Escape did not answer the question"
sleep 1
gone && fail "No ended the program"
codex_runs || fail "No ended Codex"

quit_by_notch || fail "the second quit asked nothing"
answer Return
wait_for 20 gone || fail "Yes did not quit$(find_question && echo ': a second question came')"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
echo "zenquit.sh: Zen mode's quit asked about the working Codex, No kept it running and Yes quit"
