#!/usr/bin/env bash
# The GUI under a virtual X server: the main window opens, shows a frame drawn
# by the software path, a second start brings the first forward and ends, the
# popup windows raise their events, and a close request ends the program.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: window.sh <linux build folder>}
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "window.sh: $program is missing" >&2; exit 1; }

name=window.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 90 160 "$work/xvfb.log" || fail "$xvfb_problem"

# The program's own folders, apart from the user's.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

"$program" >"$work/first.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"

# The frame: the window is painted (the root of an X server with nothing
# drawn is black) and holds more than a flat fill: the theme's background
# with the panes and chrome drawn on it.
pixel() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}
# Distinct colours inside the window's rectangle of the last screenshot.
window_colours() {
  convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -format %k info:
}
eval "$(xdotool getwindowgeometry --shell "$window")"
edge=""
for _ in $(seq 50); do
  edge=$(pixel $((X + 20)) $((Y + HEIGHT / 2)))
  [[ -n "$edge" && "$edge" != "000000" ]] && break
  sleep 0.1
done
[[ -n "$edge" && "$edge" != "000000" ]] || fail "the window shows nothing (#$edge)"
colours=$(window_colours)
(( colours >= 3 )) || fail "the window holds only $colours colours"

# The settings' Close button set to Quit (by default a close request puts
# the window aside to the notch), for the close request at the end.
close_button_quits

# A second start while the window is hidden: it shows the first and ends.
xdotool windowunmap --sync "$window"
timeout 15 "$program" >"$work/second.log" 2>&1
status=$?
(( status == 0 )) || fail "the second start ended with status $status: $(cat "$work/second.log")"
shown=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ "$shown" == "$window" ]] || fail "the second start did not bring the first window forward"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended"

# A smaller window is drawn again at its new size: its new bottom-right
# corner is painted, not left black.
xdotool windowsize --sync "$window" 800 500
eval "$(xdotool getwindowgeometry --shell "$window")"
(( WIDTH == 800 && HEIGHT == 500 )) || fail "the window is ${WIDTH}x${HEIGHT} after the resize"
corner=""
for _ in $(seq 50); do
  corner=$(pixel $((X + WIDTH - 3)) $((Y + HEIGHT - 3)))
  [[ -n "$corner" && "$corner" != "000000" ]] && break
  sleep 0.1
done
[[ -n "$corner" && "$corner" != "000000" ]] || fail "after the resize the corner shows #$corner"
colours=$(window_colours)
(( colours >= 3 )) || fail "after the resize the window holds only $colours colours"

# The popups' own events, from the platform tests that need a display.
if [[ -x "$build/plat_linux_tests" ]]; then
  TESSALOO_TEST_DISPLAY=1 timeout 60 "$build/plat_linux_tests" --gtest_filter='LinuxPopups.*' >"$work/popups.log" 2>&1 ||
    fail "the popup tests failed: $(tail -n 30 "$work/popups.log")"
  grep -q '^\[  PASSED  \] 6 tests' "$work/popups.log" || fail "the popup tests did not run: $(tail -n 5 "$work/popups.log")"
fi

# A close request (Alt+F4 in the window) ends the program normally.
xdotool windowfocus --sync "$window" 2>/dev/null
press_close "$window"
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then fail "the program did not answer the close request"; fi
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status: $(cat "$work/first.log")"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "window.sh: window, frame, second start, popups and close request all work"
