#!/usr/bin/env bash
# The GUI under a virtual X server: the main window opens, shows a frame drawn
# by the software path, a second start brings the first forward and ends, the
# popup windows raise their events, and a close request ends the program.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: window.sh <linux build folder>}
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "window.sh: $program is missing" >&2; exit 1; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "window.sh: $*" >&2
  exit 1
}

# A display number nobody uses.
display=""
for n in $(seq 90 160); do
  if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
done
[[ -n "$display" ]] || fail "no free display number"
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 50); do
  xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "the X server did not start"

# The program's own folders, apart from the user's.
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS
# Under the sanitizers: only leaks of the system's own libraries are let pass.
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "$0")" && pwd)/lsan.supp:print_suppressions=0"

"$program" >"$work/first.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"

# The frame: the theme's background, and in the middle of the window the
# mark (an accent square holding a "T" in the colour drawn on the accent).
# The root of an X server with nothing drawn is black.
pixel() {
  import -window root "$work/shot.png" 2>/dev/null || return 1
  convert "$work/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr 'a-f' 'A-F'
}
eval "$(xdotool getwindowgeometry --shell "$window")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
edge=""
for _ in $(seq 50); do
  edge=$(pixel $((X + 20)) "$cy")
  [[ -n "$edge" && "$edge" != "000000" ]] && break
  sleep 0.1
done
[[ -n "$edge" && "$edge" != "000000" ]] || fail "the window shows nothing (#$edge)"
accent=$(pixel $((cx - 30)) $((cy + 30)))
stem=$(pixel "$cx" $((cy + 10)))
[[ "$accent" != "$edge" ]] || fail "no mark in the middle of the window (#$accent everywhere)"
[[ "$stem" != "$accent" ]] || fail "the mark has no letter (#$stem)"
colours=$(convert "$work/shot.png" -format %k info:)
(( colours >= 3 )) || fail "the screen holds only $colours colours"

# A second start while the window is hidden: it shows the first and ends.
xdotool windowunmap --sync "$window"
timeout 15 "$program" >"$work/second.log" 2>&1
status=$?
(( status == 0 )) || fail "the second start ended with status $status: $(cat "$work/second.log")"
shown=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ "$shown" == "$window" ]] || fail "the second start did not bring the first window forward"
kill -0 "$app_pid" 2>/dev/null || fail "the first instance ended"

# A smaller window is drawn again at its new size: the mark moves to the new middle.
xdotool windowsize --sync "$window" 800 500
eval "$(xdotool getwindowgeometry --shell "$window")"
(( WIDTH == 800 && HEIGHT == 500 )) || fail "the window is ${WIDTH}x${HEIGHT} after the resize"
moved=""
for _ in $(seq 50); do
  moved=$(pixel $((X + WIDTH / 2 - 30)) $((Y + HEIGHT / 2 + 30)))
  [[ "$moved" == "$accent" ]] && break
  sleep 0.1
done
[[ "$moved" == "$accent" ]] || fail "after the resize the middle shows #$moved, not the mark"

# The popups' own events, from the platform tests that need a display.
if [[ -x "$build/plat_linux_tests" ]]; then
  TESSALOO_TEST_DISPLAY=1 timeout 60 "$build/plat_linux_tests" --gtest_filter='LinuxPopups.*' >"$work/popups.log" 2>&1 ||
    fail "the popup tests failed: $(tail -n 30 "$work/popups.log")"
  grep -q '^\[  PASSED  \] 2 tests' "$work/popups.log" || fail "the popup tests did not run: $(tail -n 5 "$work/popups.log")"
fi

# A close request (Alt+F4 in the window) ends the program normally.
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" alt+F4 2>/dev/null  # the key-up may find the window gone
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
