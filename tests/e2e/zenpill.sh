#!/usr/bin/env bash
# The Zen pill under a virtual X server, with the `zen` setting on (its
# default): a fake agent's busy hook makes the main window step aside and
# the pill's orb sit in the bottom-right corner; once the agent waits, an
# alert comes up with the orb in its icon square, a click on the orb brings
# the window back, and the main menu's "Quit tessaloo" ends the program.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: zenpill.sh <linux build folder>}
[[ -d "$build" ]] || { echo "zenpill.sh: $build is not a folder" >&2; exit 1; }
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "zenpill.sh: $program is missing" >&2; exit 1; }

name=zenpill.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 172 241 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd" "$work/settings" "$HOME/.claude"
unset XDG_CONFIG_HOME TESSALOO_STATS
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export TESSALOO_VIEW_DUMP="$work/views.txt"
shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_in() {  # window, x, y
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.3
  xdotool click 1
}

# The fake agent: runs the command of one hook event as the tool would.
cat >"$work/agent.sh" <<'AGENT'
run_hook() {
  cmd=$(sed -n "s/.*\"command\": \"\(.*notify --event $1\)\".*/\1/p" "$HOME/.claude/settings.json" | head -n 1)
  [ -n "$cmd" ] || { echo "no $1 hook" >"$2"; return; }
  sh -c "$cmd" </dev/null
  echo "ran $1" >>"$2"
}
run_hook busy "$1"
while [ ! -e "$1.go" ]; do sleep 0.2; done
run_hook idle "$1"
AGENT

start_terminal
installed() { grep -q 'notify --event busy' "$HOME/.claude/settings.json" 2>/dev/null; }
wait_for 20 installed || fail "the hooks were not installed: $(cat "$HOME/.claude/settings.json" 2>&1)"
grep -q 'notify --event needs' "$HOME/.claude/settings.json" || fail "the Notification hook is missing"

xdotool type --window "$window" "sh $work/agent.sh $work/agent.log"
xdotool key --window "$window" Return
ran_busy() { grep -q 'ran busy' "$work/agent.log" 2>/dev/null; }
wait_for 10 ran_busy || fail "the fake agent did not run its busy hook: $(cat "$work/agent.log" 2>&1)"

# While the agent works the window steps aside for the pill.
hidden() { ! xdotool search --onlyvisible --name '^Tessaloo$' >/dev/null 2>&1; }
wait_for 10 hidden || fail "the main window stayed while the agent works"
pill=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-zen$' | head -n 1)
[[ -n "$pill" ]] || fail "no pill appeared while the agent works"
eval "$(xdotool getdisplaygeometry --shell)"
screen_w=$WIDTH screen_h=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$pill")"
(( WIDTH == 396 && HEIGHT == 56 )) || fail "the pill is ${WIDTH}x$HEIGHT, not 396x56"
(( X + WIDTH == screen_w - 16 && Y + HEIGHT == screen_h - 16 )) ||
  fail "the pill is at $X,$Y, not 16 pixels from the bottom-right corner of ${screen_w}x$screen_h"
# The orb: light pixels in the pill's right end.
import -window root "$work/shot.png" 2>/dev/null || fail "no screenshot"
light=$(convert "$work/shot.png" -crop "56x56+$((X + 340))+$Y" +repage -colorspace gray -threshold 50% \
  -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
(( light > 100 )) || fail "the pill shows no orb ($light light pixels)"
# A click while the agent works changes nothing.
click_in "$pill" $((340 + 28)) 28
sleep 1
hidden || fail "a click on the pill brought the window back while the agent works"

: >"$work/agent.log.go"
ran_idle() { grep -q 'ran idle' "$work/agent.log" 2>/dev/null; }
wait_for 10 ran_idle || fail "the fake agent did not run its idle hook"
# The agent is done: an alert calls the user back, and the pill's orb moves
# into the card's icon square, which the card leaves empty for it.
alert=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-alert$' | head -n 1)
[[ -n "$alert" ]] || fail "no alert appeared when the agent finished behind the pill"
eval "$(xdotool getwindowgeometry --shell "$alert")"
ax=$X ay=$Y aw=$WIDTH ah=$HEIGHT
(( ax + aw == screen_w - 16 && ay + ah == screen_h - 16 )) || fail "the alert is at $ax,$ay, not bottom-right"
in_square() {
  eval "$(xdotool getwindowgeometry --shell "$pill")"
  (( WIDTH == 38 && HEIGHT == 38 && X == ax + 14 && Y >= ay + 14 && Y + HEIGHT <= ay + ah - 14 ))
}
wait_for 10 in_square || fail "the orb is at $X,$Y (${WIDTH}x$HEIGHT), not in the alert's icon square at $((ax + 14)),$ay"
square="38x38+$X+$Y"
# The window takes its place in the square a moment before its first frame
# there reaches the screen: look again until the orb is drawn.
lit=0
orb_in_square() {
  import -window root "$work/alert.png" 2>/dev/null || return 1
  lit=$(convert "$work/alert.png" -crop "$square" +repage -colorspace gray -threshold 50% \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
  (( lit > 40 ))
}
wait_for 10 orb_in_square || fail "the alert's icon square shows no orb ($lit light pixels)"
green=$(convert "$work/alert.png" -crop "$square" +repage -fuzz 12% -fill black +opaque '#30C15A' \
  -fill white -opaque '#30C15A' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0)
(( green < 20 )) || fail "the card draws its done icon under the orb ($green green pixels)"
# A click on the orb opens the alert's pane: the window comes back, and
# the alert and the pill go.
click_in "$pill" 19 19
back=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$back" ]] || fail "a click on the alert's orb did not bring the window back once the agent waits"
pill_gone() { ! xdotool search --onlyvisible --name '^tessaloo-zen$' >/dev/null 2>&1; }
wait_for 10 pill_gone || fail "the pill stayed after the window came back"
alert_gone() { ! xdotool search --onlyvisible --name '^tessaloo-alert$' >/dev/null 2>&1; }
wait_for 10 alert_gone || fail "the alert stayed after the window came back"

# "Quit tessaloo" in the main menu ends the program.
xdotool windowfocus --sync "$back" 2>/dev/null
menu=$(where "$(printf '\xee\x84\x95')")
[[ -n "$menu" ]] || fail "no menu button in the title bar"
click_in "$back" $menu
wait_for shows 'Quit tessaloo' || fail "the main menu offers no Quit tessaloo"
click_in "$back" $(where 'Quit tessaloo')
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 gone || fail "Quit tessaloo did not end the program"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "zenpill.sh: the pill stood in for the window while the agent worked, its orb moved into the alert once it waited and brought the window back, and Quit tessaloo ended the program"
