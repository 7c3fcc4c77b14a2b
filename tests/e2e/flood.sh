#!/usr/bin/env bash
# A pane that prints as fast as it can stays under the user's hand: keys
# typed while `yes` floods the pane all reach the program, in order, and
# Ctrl+C ends `yes` and brings the prompt back within two seconds. Where
# the display offers only SDL's own software drawing (SDL_RENDER_DRIVER)
# no OpenGL library is loaded, and a window without the keyboard draws
# nothing at rest.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: flood.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "flood.sh: $program is missing" >&2; exit 1; }
[[ -x "$build/tessaloo_shell" ]] || { echo "flood.sh: $build/tessaloo_shell is missing" >&2; exit 1; }

name=flood.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime" "$work/cwd" "$work/settings"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export SDL_RENDER_DRIVER=software
export TESSALOO_GRID_DUMP="$work/grid.txt" TESSALOO_STATS=1 TESSALOO_VIEW_DUMP="$work/views.txt"

# Floods the terminal and, meanwhile, keeps the line typed at it.
cat >"$work/cwd/flood.sh" <<'SCRIPT'
yes &
flood=$!
IFS= read -r line
kill "$flood"
printf '%s\n' "$line" >KEYS
SCRIPT

chooser_on_path
(cd "$work/cwd" && exec "$program") >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
open_project_by_load "$work/cwd"
show_terminals

wait_for 20 find_shell || fail "no shell runs under the program"
has_grid() { grep -q '^grid ' "$work/grid.txt" 2>/dev/null; }
wait_for 20 has_grid || fail "no frame of the pane was drawn"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null
# Each pane is a session of its own, led by its keeper: only this pane's `yes` counts.
pane_session=$(ps -o sid= -p "$shell_pid" | tr -d ' ')
flooding() { pgrep -x -s "$pane_session" yes >/dev/null; }

# Keys typed during the flood.
xdotool type --window "$window" --delay 20 'sh flood.sh'
xdotool key --window "$window" Return
wait_for 15 flooding || fail "yes did not start"
sleep 0.5
typed='the quick brown fox 0123456789'
xdotool type --window "$window" --delay 30 "$typed"
xdotool key --window "$window" Return
has_keys() { [[ -s "$work/cwd/KEYS" ]]; }
wait_for 20 has_keys || fail "the line typed during the flood never reached the program"
[[ "$(cat "$work/cwd/KEYS")" == "$typed" ]] || fail "the program read '$(cat "$work/cwd/KEYS")', not '$typed'"
ended() { ! flooding; }
wait_for 10 ended || fail "the flood did not end"

# Ctrl+C during the flood: the prompt takes a command again within 2 s.
xdotool type --window "$window" --delay 20 'yes'
xdotool key --window "$window" Return
wait_for 15 flooding || fail "yes did not start"
sleep 1
start=$(date +%s%N)
xdotool key --window "$window" ctrl+c
xdotool type --window "$window" --delay 5 'echo back > BACK'
xdotool key --window "$window" Return
back() { [[ "$(cat "$work/cwd/BACK" 2>/dev/null)" == "back" ]]; }
while ! back; do
  elapsed=$((($(date +%s%N) - start) / 1000000))
  ((elapsed <= 2000)) || fail "the prompt was not back $elapsed ms after Ctrl+C"
  sleep 0.02
done
elapsed=$((($(date +%s%N) - start) / 1000000))
flooding && fail "yes still runs after Ctrl+C"

# Software frames reach the screen without OpenGL.
gl=$(grep -oE 'lib(GL|GLX|EGL|LLVM)[^/ ]*\.so[^/ ]*|[a-z]+_dri\.so' "/proc/$app_pid/maps" | sort -u | tr '\n' ' ')
[[ -z "$gl" ]] || fail "with only software drawing the program loaded $gl"

# At rest, once the flood's last output is drawn: with the keyboard only
# the prompt's moving marker is drawn, for a few seconds after the output,
# and then nothing; without the keyboard nothing at all (the statistics
# line of each second counts the frames).
quiet() { tail -n 1 "$work/app.log" | grep -q '^stats: [0-9]* draws, 0 output chunks'; }
wait_for 60 quiet || fail "the pane's output did not come to rest: $(tail -n 1 "$work/app.log")"
focused=$(most_draws)
((${focused:-0} > 0)) || fail "the focused window's prompt marker drew no frames"
resting=$(draws_at_rest)
[[ -n "$resting" ]] || fail "the focused window never came to rest: $(grep '^stats: ' "$work/app.log" | tail -n 1)"
((resting == 0)) || fail "the focused window drew $resting frames in a second once its marker stood still"
root_window=$(xdotool search --maxdepth 0 --name '' | head -n 1)
seen=$(grep -c '^stats: ' "$work/app.log")
xdotool windowfocus --sync "$root_window" 2>/dev/null
# Losing the keyboard repaints the pane in its unfocused look; rest is counted after that.
unfocused_drawn() { tail -n +$((seen + 1)) "$work/app.log" | grep -q '^stats: [1-9]'; }
wait_for 5 unfocused_drawn
idle=$(draws_at_rest)
[[ -n "$idle" ]] || fail "the unfocused window never came to rest: $(grep '^stats: ' "$work/app.log" | tail -n 1)"
((idle == 0)) || fail "the unfocused window drew $idle frames in a second at rest"

[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "flood.sh: keys typed during the flood arrived in order; the prompt was back $elapsed ms after Ctrl+C"
