#!/usr/bin/env bash
# A view switch closes what belongs to the view left, under a virtual X
# server: a project opened by the start page's Load… gets three terminals
# (Ctrl+Shift+N), which puts the Terminal/Space switch beside their page
# tabs. Ctrl+Shift+F opens the find bar over the focused terminal; a click on
# Space and one on the project's tab come back to the terminals, and what
# is typed then runs in the terminal's shell, not in a find bar left open.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: viewswitch.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "viewswitch.sh: $program is missing" >&2; exit 1; }

name=viewswitch.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 1251 1320 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/shop"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS
export TESSALOO_VIEW_DUMP="$work/views.txt"
chooser_on_path

cd "$work/shop" || fail "no project folder"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowfocus --sync "$window" 2>/dev/null
open_project_by_load "$work/shop"
show_terminals
dump() { cat "$(view_dump)"; }

# A command typed in the focused terminal runs there: its file appears.
runs() {  # runs FILE
  xdotool type --window "$window" --delay 30 "touch $work/shop/$1"
  xdotool key --window "$window" Return
  wait_for 10 test -e "$work/shop/$1"
}
sleep 1
runs first || fail "the first terminal did not take the keys"
for n in 2 3; do
  xdotool key --window "$window" ctrl+shift+n
  sleep 1.5
  runs "pane-$n" || fail "terminal $n did not take the keys"
done
wait_for 10 view_shows 'Space' || fail "no Terminal/Space switch beside the page tabs: $(dump)"

xdotool key --window "$window" ctrl+shift+f
sleep 0.5
click_view $(view_where 'Space')
wait_for 10 view_shows 'shop' || fail "the Space side shows no project tab: $(dump)"
click_view $(view_where 'shop')
wait_for 10 view_shows 'Space' || fail "the project's tab did not bring the terminals back: $(dump)"
sleep 0.5
runs after-switch || fail "after the view switch the keys did not reach the terminal (a find bar left open took them?)"
echo "viewswitch.sh: the find bar closed with the view it belonged to and the keys went to the terminal after the switch"
