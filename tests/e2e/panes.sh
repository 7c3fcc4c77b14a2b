#!/usr/bin/env bash
# Two terminal panes under a virtual X server: side by side, each header's
# folder and Clear are whole; a click on a pane gives it the keyboard, and
# what is typed then runs in that pane's shell.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: panes.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "panes.sh: $program is missing" >&2; exit 1; }

name=panes.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/project/sub"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS
export TESSALOO_VIEW_DUMP="$work/views.txt"
chooser_on_path

cd "$work/project" || fail "no project folder"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowfocus --sync "$window" 2>/dev/null
open_project_by_load "$work/project"
show_terminals
eval "$(xdotool getwindowgeometry --shell "$window")"

# The first pane's shell is up once it runs what it is given.
sleep 1
xdotool type --delay 30 "touch started"
xdotool key Return
wait_for test -e "$work/project/started" || fail "the first pane ran nothing"

# A second pane takes the focus; its shell moves into sub.
xdotool key ctrl+shift+n
sleep 1.5
xdotool type --delay 30 "cd sub && touch second"
xdotool key Return
wait_for test -e "$work/project/sub/second" || fail "the new pane did not take the keys"

# Two panes stand side by side, each header's folder and Clear whole at the
# default window size.
two_clears() { (( $(grep -c -- " Clear\$" "$(view_dump)") == 2 )); }
wait_for two_clears || fail "the two panes' headers do not both offer Clear: $(cat "$(view_dump)")"
fail_if_cut "Clear"
grep -q '^cut .* "/' "$(view_dump)" && fail "a pane's folder is cut: $(grep '^cut ' "$(view_dump)")"
# A click on the left one focuses it.
xdotool mousemove --window "$window" $((WIDTH / 4)) $((HEIGHT / 2)) click 1
sleep 0.5
xdotool type --delay 30 "touch clicked"
xdotool key Return
wait_for test -e "$work/project/clicked" || fail "the clicked pane did not get the keys"
[[ ! -e "$work/project/sub/clicked" ]] || fail "the keys went to the pane that was not clicked"

# And back to the right one.
xdotool mousemove --window "$window" $((WIDTH * 3 / 4)) $((HEIGHT / 2)) click 1
sleep 0.5
xdotool type --delay 30 "touch right"
xdotool key Return
wait_for test -e "$work/project/sub/right" || fail "the right pane did not get the keys after its click"
echo "panes.sh: ok"
