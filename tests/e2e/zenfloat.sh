#!/usr/bin/env bash
# A terminal floating in a window of its own under a virtual X server: in
# Zen mode a click on the notch's capsule opens the terminal's float in the
# middle of the screen; it takes typing and a paste and shows the shell's
# output; a resize of the window resizes the terminal (the shell's own
# `stty size` says so); its folder chip opens the folder list, whose choice
# types a quoted cd; the hide button hides it and the capsule brings it
# back; the wheel scrolls it; an agent's Stop hook relayed from its shell
# raises the alert, whose click ends Zen mode: the floats close and the
# main window comes back with the keyboard focus; "Kill" ends the
# terminal. $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: zenfloat.sh <linux build folder>}
[[ -d "$build" ]] || { echo "zenfloat.sh: $build is not a folder" >&2; exit 1; }
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "zenfloat.sh: $program is missing" >&2; exit 1; }

name=zenfloat.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 173 242 "$work/xvfb.log" || fail "$xvfb_problem"

# The float tests over a shell of their own need this X server too.
TESSALOO_TEST_DISPLAY=1 SDL_VIDEODRIVER=x11 timeout 120 "$build/space_zen_linux_tests" --gtest_filter='Floats.*' \
  >"$work/floats.log" 2>&1 || fail "the float tests failed: $(tail -n 30 "$work/floats.log")"
grep -q '\[  PASSED  \] 8 tests' "$work/floats.log" || fail "the float tests did not all run: $(tail -n 10 "$work/floats.log")"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd/two words" "$work/settings" "$work/record"
printf 'settings = 2\nzen = false\nzen_startup = false\n' >"$work/settings/config.toml"
unset XDG_CONFIG_HOME TESSALOO_STATS
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export TESSALOO_VIEW_DUMP="$work/views.txt" TESSALOO_RECORD="$work/record"
shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_in() {  # window, x, y[, button]
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.3
  xdotool click "${4:-1}"
}
# What the pane's program printed, escape sequences and all.
recorded() { cat "$work"/record/pane-*.out 2>/dev/null; }
printed() { recorded | tr -d '\r' | grep -q -- "$1"; }

start_terminal
eval "$(xdotool getdisplaygeometry --shell)"
screen_w=$WIDTH screen_h=$HEIGHT

# Zen mode from the main menu: the window steps aside for the notch.
menu=$(where "$(printf '\xee\x84\x95')")
[[ -n "$menu" ]] || fail "no menu button in the title bar"
click_in "$window" $menu
wait_for shows 'Zen mode' || fail "the main menu offers no Zen mode"
click_in "$window" $(where 'Zen mode')
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch in Zen mode"
sleep 1

# The first capsule (after the face and the plus button) floats its terminal.
click_in "$notch" 113 20
float=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-float$' | head -n 1)
[[ -n "$float" ]] || fail "a click on the capsule opened no float"
placed() {
  eval "$(xdotool getwindowgeometry --shell "$float")"
  (( WIDTH == 880 && HEIGHT == 640 && X == (screen_w - 880) / 2 && Y == (screen_h - 640) / 2 - 60 ))
}
wait_for 10 placed || fail "the float is ${WIDTH}x$HEIGHT at $X,$Y, not 880x640 above the middle of the screen"

# The float takes the keys while it has the focus.
type_line() {
  xdotool windowfocus --sync "$float" 2>/dev/null
  sleep 0.3
  xdotool type --delay 20 "$1"
  xdotool key Return
}
type_line 'echo float typed'
wait_for 10 printed '^float typed$' || fail "what was typed in the float did not reach its shell: $(recorded | tail -c 300)"

# Its text shows on the black panel: light pixels in the text area.
text_pixels() {
  import -window root "$work/shot.png" 2>/dev/null || { echo 0; return; }
  eval "$(xdotool getwindowgeometry --shell "$float")"
  convert "$work/shot.png" -crop "300x80+$((X + 14))+$((Y + 56))" +repage -colorspace gray -threshold 50% \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
lit() { (( $(text_pixels) > 30 )); }
wait_for 10 lit || fail "the float shows no text on its panel"
cp "$work/shot.png" "$work/typed.png"

# A right click in the text without a selection pastes; line ends arrive as
# carriage returns and escape characters are dropped.
printf 'echo pasted-\033[31m-%s\n' ok | xclip -selection clipboard -i 2>/dev/null
sleep 0.5
click_in "$float" 400 300 3
wait_for 10 printed '^pasted-\[31m-ok$' || fail "the paste did not reach the shell cleaned: $(recorded | tail -c 300)"

# A smaller window makes a smaller terminal: the shell sees the new size.
xdotool windowsize "$float" 600 400
resized() { recorded | grep -q $'\e_tessaloo-resize;'; }
sleep 1
marker=$(recorded | grep -ao $'\e_tessaloo-resize;[0-9]*;[0-9]*' | tail -n 1 | cut -d ';' -f 2,3)
[[ -n "$marker" ]] || fail "the resized float did not resize its terminal"
cols=${marker%;*} rows=${marker#*;}
(( cols < 80 && rows < 24 && cols >= 2 && rows >= 1 )) || fail "the float's terminal is $cols x $rows after the resize"
type_line 'stty size'
wait_for 10 printed "^$rows $cols\$" || fail "the shell does not see $rows rows and $cols columns: $(recorded | tail -c 200)"

# The folder chip opens the folder list; typing narrows it and Enter types a
# quoted cd into the terminal.
eval "$(xdotool getwindowgeometry --shell "$float")"
click_in "$float" 90 22
sleep 1
xdotool windowfocus --sync "$float" 2>/dev/null
xdotool type --delay 50 "two"
sleep 0.5
xdotool key Return
type_line 'pwd'
wait_for 10 printed "^$work/cwd/two words\$" || fail "the folder list did not change the terminal's folder: $(recorded | tail -c 300)"

# The hide button hides the float; the capsule shows it again.
click_in "$float" $((600 - 8 - 16)) 22
hidden() { ! xdotool search --onlyvisible --name '^tessaloo-float$' >/dev/null 2>&1; }
wait_for 10 hidden || fail "the hide button did not hide the float"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the hidden float"
find_shell || fail "hiding the float ended its terminal"
click_in "$notch" 113 20
float=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-float$' | head -n 1)
[[ -n "$float" ]] || fail "the capsule did not show the hidden float again"

# The notch's plus button opens a new terminal where the focused float's
# terminal is, in a float one cascade step further down and right.
first=$float
xdotool windowfocus --sync "$first" 2>/dev/null
sleep 0.5
click_in "$notch" 65 20
second_float() { second=$(xdotool search --onlyvisible --name '^tessaloo-float$' | grep -vx "$first" | head -n 1); [[ -n "$second" ]]; }
wait_for 10 second_float || fail "the plus button opened no second float"
stepped() {
  eval "$(xdotool getwindowgeometry --shell "$second")"
  (( X == (screen_w - 880) / 2 + 28 && Y == (screen_h - 640) / 2 - 60 + 28 ))
}
wait_for 10 stepped || fail "the second float is at $X,$Y, not one step from the first's place"
newest=$(ls -t "$work"/record/pane-*.out | head -n 1)
in_folder() { tr -d '\r' <"$newest" | grep -q "9;9;\"$work/cwd/two words\""; }
wait_for 10 in_folder || fail "the new terminal did not start in the focused float's folder: $(tail -c 200 "$newest")"
eval "$(xdotool getwindowgeometry --shell "$second")"
click_in "$second" $((WIDTH - 8 - 32 - 4 - 20)) 22
second_gone() { ! xdotool search --onlyvisible --name '^tessaloo-float$' | grep -qx "$second"; }
wait_for 10 second_gone || fail "Kill left the second float"

# The wheel over the float takes its terminal back into the scroll-back
# (the glide itself is the float tests' to check); typing brings the live
# screen back.
float_shot() {
  import -window root "$work/float-root.png" 2>/dev/null || return
  eval "$(xdotool getwindowgeometry --shell "$float")"
  convert "$work/float-root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage rgb:- 2>/dev/null | md5sum
}
type_line 'seq 1 300'
wait_for 10 printed '^300$' || fail "the float's shell did not print its numbers"
last_shot=""
settled() { local now; now=$(float_shot); [[ -n "$now" && "$now" == "$last_shot" ]] && return 0; last_shot=$now; return 1; }
wait_for 10 settled || fail "the float's picture did not settle after the output"
eval "$(xdotool getwindowgeometry --shell "$float")"
xdotool mousemove $((X + 300)) $((Y + 200))
sleep 0.3
xdotool click 4 click 4
wheeled() { [[ "$(float_shot)" != "$last_shot" ]]; }
wait_for 10 wheeled || fail "the wheel did not scroll the float's terminal back"
type_line 'echo back-at-the-bottom'
wait_for 10 printed '^back-at-the-bottom$' || fail "the float's shell did not take the line after the scroll"

# An agent's Stop hook from the float's terminal, through the program's own
# hook relay, raises the alert while the main window is away; opening the
# alert ends Zen mode: the floats close, their terminals run on, and the
# main window comes back with the keyboard focus.
find_shell
floated_shell=$shell_pid
type_line "printf '%s' '{\"hook_event_name\":\"Stop\",\"session_id\":\"zen-journey\"}' | '$program' hook"
alert=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-alert$' | head -n 1)
[[ -n "$alert" ]] || fail "the agent's Stop hook raised no alert"
eval "$(xdotool getwindowgeometry --shell "$alert")"
(( X + WIDTH == screen_w - 16 && Y + HEIGHT == screen_h - 16 )) || fail "the hook's alert is at $X,$Y, not bottom-right"
click_in "$alert" $((WIDTH / 2)) $((HEIGHT / 2))
floats_gone() { ! xdotool search --onlyvisible --name '^tessaloo-float$' >/dev/null 2>&1; }
wait_for 10 floats_gone || fail "the floats stayed once Zen mode ended"
back=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$back" ]] || fail "opening the alert did not bring the main window back"
focused_main() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$back" ]]; }
wait_for 10 focused_main || fail "the main window came back without the keyboard focus (it has $(xdotool getwindowfocus 2>&1))"
kill -0 "$floated_shell" 2>/dev/null || fail "closing the floats ended their terminal"

# Zen mode again from the main menu; the capsule floats the terminal again.
window=$back
menu=$(where "$(printf '\xee\x84\x95')")
click_in "$window" $menu
wait_for shows 'Zen mode' || fail "the main menu offers no Zen mode the second time"
click_in "$window" $(where 'Zen mode')
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch in Zen mode the second time"
sleep 1
click_in "$notch" 113 20
float=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-float$' | head -n 1)
[[ -n "$float" ]] || fail "the capsule opened no float the second time"

# "Kill" ends the terminal and the float goes with it.
find_shell
kill_shell=$shell_pid
eval "$(xdotool getwindowgeometry --shell "$float")"
click_in "$float" $((WIDTH - 8 - 32 - 4 - 20)) 22
wait_for 10 hidden || fail "Kill left the float"
ended() { ! kill -0 "$kill_shell" 2>/dev/null; }
wait_for 10 ended || fail "Kill did not end the terminal's shell"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with its terminal"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "zenfloat.sh: the capsule floated its terminal, which took typing and a paste, resized its shell, changed folder from its chip, hid and came back; the plus button floated a new terminal there; the wheel scrolled it; an agent's Stop hook raised the alert, whose click ended Zen mode, closing the floats and giving the main window the focus; Kill ended the terminal"
