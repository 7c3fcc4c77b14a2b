#!/usr/bin/env bash
# The Windows program under wine with a display: the whole window is client
# area, so its edges are the program's own. A press on the window's bottom
# right corner, where the pointer shows the resize arrows, and a drag up and
# to the left make the window smaller by the drag; a drag on its right edge
# widens it again.
# $1 is the Windows build folder; WINEPREFIX names the wine prefix.
set -uo pipefail
build=$(cd "${1:?usage: resize.sh <windows build folder>}" && pwd)
program="$build/tessaloo.exe"
[[ -f "$program" ]] || { echo "resize.sh: $program is missing" >&2; exit 1; }
: "${WINEPREFIX:?resize.sh: WINEPREFIX must name the wine prefix}"
export WINEDEBUG=-all

name=wine/resize.sh
source "$(dirname "$0")/../lib/run.sh"
source "$(dirname "$0")/../lib/xserver.sh"
source "$(dirname "$0")/../lib/start.sh"
source "$(dirname "$0")/../lib/wine.sh"
start_xvfb 1041 1110 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -p "$work/settings"
printf 'close = "quit"\n' >"$work/settings/config.toml"
export TESSALOO_DIR=$(windows_path "$work/settings")
export TESSALOO_VIEW_DUMP=$(windows_path "$work/views.txt")
view_dump_file="$work/views.txt"
unset TESSALOO_STATS

/usr/lib/wine/wine64 "$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(find_window 30 '^Tessaloo$')
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowmap --sync "$window" 2>/dev/null
wait_for 20 view_shows Recent || fail "the start page did not show: $(cat "$(view_dump)" 2>/dev/null)"

size() { xdotool getwindowgeometry --shell "$window" | sed -n 's/^\(WIDTH\|HEIGHT\)=//p' | paste -sd x; }
# drag FROM_X FROM_Y DX DY: a left press at a window point, moved by DX, DY.
# The system's resize loop begins once the program has handled the press,
# and it counts the pointer's moves from where the pointer is then: the
# pointer is nudged a pixel at a time until the window follows (at most
# `nudged` pixels of the drag may go uncounted), then taken the rest of the way.
nudged=0
drag() {
  local X Y WIDTH HEIGHT SCREEN WINDOW step start sx sy
  eval "$(xdotool getwindowgeometry --shell "$window")"
  sx=$(( $3 > 0 ? 1 : $3 < 0 ? -1 : 0 )) sy=$(( $4 > 0 ? 1 : $4 < 0 ? -1 : 0 ))
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.3
  start=$(size)
  xdotool mousedown 1
  nudged=0
  while [[ $(size) == "$start" ]] && (( nudged < 40 )); do
    nudged=$((nudged + 1))
    xdotool mousemove $((X + $1 + sx * nudged)) $((Y + $2 + sy * nudged))
    sleep 0.05
  done
  for step in 1 2 3 4 5 6; do
    xdotool mousemove $((X + $1 + $3 * step / 6)) $((Y + $2 + $4 * step / 6))
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
}
# near W H: the window is W x H, give or take the pixels the drag nudged.
near() {
  local now=$(size)
  local w=${now%x*} h=${now#*x}
  (( w >= $1 - nudged && w <= $1 + nudged && h >= $2 - nudged && h <= $2 + nudged ))
}
before=$(size)
w0=${before%x*} h0=${before#*x}
(( w0 > 600 && h0 > 400 )) || fail "the window is $before, too small to shrink"

# The corner: two pixels in from the right and bottom edges.
drag $((w0 - 2)) $((h0 - 2)) -200 -120
shrunk() { near $((w0 - 200)) $((h0 - 120)); }
wait_for 10 shrunk || fail "a drag from the bottom right corner left the window at $(size), not $((w0 - 200))x$((h0 - 120))"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"

# The right edge, half way down: only the width follows.
after=$(size)
w1=${after%x*} h1=${after#*x}
drag $((w1 - 2)) $((h1 / 2)) 80 40
widened() { local now=$(size); near $((w1 + 80)) "$h1" && [[ ${now#*x} == "$h1" ]]; }
wait_for 10 widened || fail "a drag on the right edge left the window at $(size), not $((w1 + 80))x$h1"
close_by_alt_f4
echo "wine/resize.sh: the window's corner and right edge resized it by the drag"
