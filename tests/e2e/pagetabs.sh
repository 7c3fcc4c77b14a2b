#!/usr/bin/env bash
# The page tabs of the project's terminals under a virtual X server: from an
# empty settings folder a project opened by the start page's Load… gets three
# terminals (Ctrl+Shift+N), each moved into a folder of its own that names
# its card (a1, b2, c3). Two a page, the title bar then holds a tab for each
# page, "01–02" and "03", with the Terminal/Space switch and the "+"; a click
# on a page tab shows its terminals, and the third terminal dragged by its
# header onto the first page's tab goes to the front of that page.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: pagetabs.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "pagetabs.sh: $program is missing" >&2; exit 1; }

name=pagetabs.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 971 1040 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/project/a1" "$work/project/b2" "$work/project/c3"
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

# Each terminal moves into its folder, which then names its card.
into() {  # into FOLDER: the focused terminal's shell goes there
  xdotool type --window "$window" --delay 30 "cd $work/project/$1 && touch here"
  xdotool key --window "$window" Return
  wait_for test -e "$work/project/$1/here" || fail "the terminal for $1 did not take the keys"
}
sleep 1
into a1
for folder in b2 c3; do
  xdotool key --window "$window" ctrl+shift+n
  sleep 1.5
  into "$folder"
done
dump() { cat "$(view_dump)"; }
tabs_shown() { view_shows '01–02' && view_shows '03'; }
wait_for 10 tabs_shown || fail "three terminals two a page show no page tabs 01–02 and 03: $(dump)"
view_shows 'Terminal' && view_shows 'Space' || fail "no Terminal/Space switch beside the page tabs: $(dump)"
card_shows() { view_shows "$1  $2"; }  # card NUMBER FOLDER
wait_for 10 card_shows 03 c3 || fail "the page of the focused third terminal does not show it: $(dump)"

# A page tab's click shows that page.
click_view $(view_where '01–02')
first_page() { card_shows 01 a1 && card_shows 02 b2 && ! card_shows 03 c3; }
wait_for 10 first_page || fail "a click on 01–02 did not show the first two terminals: $(dump)"
click_view $(view_where '03')
wait_for 10 card_shows 03 c3 || fail "a click on 03 did not show the third terminal: $(dump)"

# The third terminal, dragged by its header onto 01–02, goes in front there.
read -r hx hy <<<"$(view_where '03  c3')"
read -r tx ty <<<"$(view_where '01–02')"
[[ -n "$hx" && -n "$tx" ]] || fail "no header or page tab to drag between: $(dump)"
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove $((X + hx - 6)) $((Y + hy + 4))
sleep 0.2
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + hx - 6 + (tx + 8 - hx + 6) * step / 8)) $((Y + hy + 4 + (ty + 4 - hy - 4) * step / 8))
  sleep 0.05
done
sleep 0.3
xdotool mouseup 1
moved() { card_shows 01 c3 && card_shows 02 a1; }
wait_for 10 moved || fail "the third terminal dropped on 01–02 is not first on that page: $(dump)"
click_view $(view_where '03')
wait_for 10 card_shows 03 b2 || fail "the terminal pushed off the first page is not on the second: $(dump)"
echo "pagetabs.sh: three terminals got the page tabs 01–02 and 03, whose clicks showed their pages, and a terminal dropped on a page tab moved there"
