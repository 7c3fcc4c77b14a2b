#!/usr/bin/env bash
# A prompt typed to Codex in Zen mode marks it at work, under a virtual X
# server: Codex (a stand-in that says through the Zen pipe that it waits for
# the user, then reads its prompts) runs in a project's pane; in Zen mode
# the notch's capsule glows for it. The tray menu's "Show tessaloo" gives the
# compact panel, where a prompt and Enter go to Codex: the capsule stops
# glowing, as Codex's own hooks would say only when its turn is over.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: zenbusy.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "zenbusy.sh: $program is missing" >&2; exit 1; }

name=zenbusy.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
start_xvfb 1111 1180 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd" "$work/bin" "$work/settings"
# The Zen pill would stand in for the window while the agent works.
printf 'zen = false\n' >"$work/settings/config.toml"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
unset TESSALOO_STATS XDG_CONFIG_HOME
# Codex needs an account: a stand-in that reports, as its hooks would, that
# it waits for the user, and then takes prompts until its input ends.
cat >"$work/bin/codex" <<CODEX
#!/bin/sh
"$build/tessaloo_shell" notify --event idle </dev/null
echo waiting >"$work/codex.log"
while read -r line; do echo "prompt \$line" >>"$work/codex.log"; done
CODEX
chmod +x "$work/bin/codex"
export PATH="$work/bin:$PATH"

start_terminal
xdotool type --window "$window" --delay 12 'codex'
xdotool key --window "$window" Return
reported() { grep -q waiting "$work/codex.log" 2>/dev/null; }
wait_for 15 reported || fail "codex did not start in the pane and report"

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

# Orange pixels of the attention glow inside the notch.
glow_pixels() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  import -window root "$work/shot.png" 2>/dev/null || { echo 0; return; }
  eval "$(xdotool getwindowgeometry --shell "$notch")"
  convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -fuzz 22% -fill black +opaque '#FF9F0A' \
    -fill white -opaque '#FF9F0A' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
glowing() { (( $(glow_pixels) > 20 )); }
calm() { (( $(glow_pixels) == 0 )); }
wait_for 10 glowing || fail "the capsule does not glow for the waiting Codex"

# The tray menu's Show tessaloo: the compact panel, with Codex's pane.
compact=""
for try in 1 2 3; do
  eval "$(xdotool getwindowgeometry --shell "$notch")"
  xdotool mousemove $((X + 8 + 10 + 12)) $((Y + 20))
  sleep 0.3
  xdotool click 3
  tray=$(timeout 5 xdotool search --sync --onlyvisible --name '^tessaloo-traymenu$' | head -n 1)
  [[ -n "$tray" ]] || continue
  xdotool key --window "$tray" Down Return
  compact=$(timeout 5 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$compact" ]] && break
done
[[ -n "$compact" ]] || fail "Show tessaloo did not bring the compact panel"
# Without a window manager the focus reaches the toolkit late: the prompt
# is typed again while Codex has not had it.
prompted() { grep -q 'prompt fix it' "$work/codex.log" 2>/dev/null; }
for try in 1 2 3; do
  xdotool windowfocus --sync "$compact" 2>/dev/null
  sleep 1
  xdotool type --window "$compact" --delay 12 'fix it'
  xdotool key --window "$compact" Return
  wait_for 5 prompted && break
done
prompted || fail "the prompt typed in the compact panel did not reach Codex: $(cat "$work/codex.log")"
wait_for 10 calm || fail "the capsule still glows for Codex at work on the prompt"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
echo "zenbusy.sh: a prompt typed to Codex in Zen mode marked it at work and the notch stopped glowing for it"
