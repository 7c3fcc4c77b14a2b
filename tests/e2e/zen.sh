#!/usr/bin/env bash
# The notch under a virtual X server: the program installs its hooks in the
# coding agents' settings of a temporary home; a fake agent in a pane runs
# the installed hook commands through sh, as the tool would, reaching the
# real `tessaloo_shell notify`; closing the main window steps aside to the
# notch, whose capsule glows once the agent waits (and not while it works);
# a writer of another user changes nothing; hovering the capsule opens its
# card, whose preview shows the terminal's cursor; the notch's close button
# brings the main window back; Zen mode from the main menu steps aside, a window in
# front raises the notch's halo, its face opens the tray menu, whose Show
# gives the compact panel, whose main menu's "Show tessaloo" gives the whole
# window back, and the Zen notch's close button quits.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: zen.sh <linux build folder>}
[[ -d "$build" ]] || { echo "zen.sh: $build is not a folder" >&2; exit 1; }
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "zen.sh: $program is missing" >&2; exit 1; }

name=zen.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 171 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd" "$work/settings" "$HOME/.claude"
# The Zen pill (zenpill.sh) would stand in for the window while the agent works.
printf 'settings = 2\nzen = false\n' >"$work/settings/config.toml"
unset XDG_CONFIG_HOME
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
# Window coordinates of the first text of the views shown as $1.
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
sleep 4
run_hook idle "$1"
AGENT

start_terminal
installed() { grep -q 'notify --event busy' "$HOME/.claude/settings.json" 2>/dev/null; }
wait_for 20 installed || fail "the hooks were not installed: $(cat "$HOME/.claude/settings.json" 2>&1)"
grep -q 'notify --event idle' "$HOME/.claude/settings.json" || fail "the Stop hook is missing"

xdotool type --window "$window" "sh $work/agent.sh $work/agent.log"
xdotool key --window "$window" Return
ran_busy() { grep -q 'ran busy' "$work/agent.log" 2>/dev/null; }
wait_for 10 ran_busy || fail "the fake agent did not run its busy hook: $(cat "$work/agent.log" 2>&1)"

# Closing steps aside: the main window goes, the notch comes.
press_close "$window"
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch appeared after closing the window"
hidden() { ! xdotool search --onlyvisible --name '^Tessaloo$' >/dev/null 2>&1; }
wait_for 10 hidden || fail "the main window stayed after closing it"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended instead of stepping aside"

# Orange pixels of the attention glow inside the notch.
glow_pixels() {
  import -window root "$work/shot.png" 2>/dev/null || { echo 0; return; }
  eval "$(xdotool getwindowgeometry --shell "$notch")"
  convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -fuzz 22% -fill black +opaque '#FF9F0A' \
    -fill white -opaque '#FF9F0A' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
busy_glow=$(glow_pixels)
(( busy_glow == 0 )) || fail "the capsule glows ($busy_glow pixels) while the agent works"
ran_idle() { grep -q 'ran idle' "$work/agent.log" 2>/dev/null; }
wait_for 15 ran_idle || fail "the fake agent did not run its idle hook"
# The agent done while the window is away: an alert naming it bottom-right
# (looked at first: it goes by itself after a few seconds); its close
# button dismisses it.
alert=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-alert$' | head -n 1)
[[ -n "$alert" ]] || fail "no alert appeared when the hidden window's agent finished"
eval "$(xdotool getdisplaygeometry --shell)"
screen_w=$WIDTH screen_h=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$alert")"
(( X + WIDTH == screen_w - 16 && Y + HEIGHT == screen_h - 16 )) ||
  fail "the alert is at $X,$Y (${WIDTH}x$HEIGHT), not in the bottom-right corner of ${screen_w}x$screen_h"
import -window root "$work/alert.png" 2>/dev/null
convert "$work/alert.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/alert-card.png"
dismiss=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-alert-close$' | head -n 1)
[[ -n "$dismiss" ]] || fail "the alert has no close button"
eval "$(xdotool getwindowgeometry --shell "$dismiss")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2))
sleep 0.3
xdotool click 1
alert_gone() { ! xdotool search --onlyvisible --name '^tessaloo-alert$' >/dev/null 2>&1; }
wait_for 10 alert_gone || fail "the alert's close button did not dismiss it"

glowing() { (( $(glow_pixels) > 20 )); }
wait_for 10 glowing || fail "the capsule does not glow once the agent waits"
cp "$work/shot.png" "$work/idle.png"

# A writer of another user: it cannot reach the pipe, and nothing changes.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
  term_id=$(tr '\0' '\n' </proc/"$shell_pid"/environ | sed -n 's/^TESSALOO_TERM_ID=//p')
  TESSALOO_TERM_ID="$term_id" setpriv --reuid=65534 --regid=65534 --clear-groups \
    "$build/tessaloo_shell" notify --event busy </dev/null
  sleep 1
  glowing || fail "a line from another user changed the capsule"
fi

# Hovering the capsule opens its card, whose preview of the terminal shows
# the cursor after the last prompt, steady, in the theme's cursor colour
# (the light theme's #737B59, found nowhere else in the card). Leaving the
# notch closes the card at once in this mode.
eval "$(xdotool getwindowgeometry --shell "$notch")"
notch_w=$WIDTH notch_h=$HEIGHT
xdotool mousemove $((X + 8 + 44 + 20)) $((Y + 20))
card_open() { eval "$(xdotool getwindowgeometry --shell "$notch")"; (( HEIGHT > notch_h + 40 )); }
wait_for 10 card_open || fail "hovering the capsule opened no card (the notch stayed ${WIDTH}x$HEIGHT)"
cursor_pixels() {
  import -window root "$work/card.png" 2>/dev/null || { echo 0; return; }
  eval "$(xdotool getwindowgeometry --shell "$notch")"
  convert "$work/card.png" -crop "${WIDTH}x$((HEIGHT - notch_h))+${X}+$((Y + notch_h))" +repage -fuzz 4% \
    -fill black +opaque '#737B59' -fill white -opaque '#737B59' -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo 0
}
shows_cursor() { (( $(cursor_pixels) > 30 )); }
wait_for 10 shows_cursor || fail "the card's preview shows no cursor ($(cursor_pixels) pixels of its colour)"
eval "$(xdotool getdisplaygeometry --shell)"
xdotool mousemove $((WIDTH / 2)) $((HEIGHT / 2))
card_closed() { eval "$(xdotool getwindowgeometry --shell "$notch")"; (( WIDTH == notch_w && HEIGHT == notch_h )); }
wait_for 10 card_closed || fail "the card stayed after the pointer left the notch"

# The notch's close button (the capsule's right end) brings the window back.
# On a loaded machine the capsule can miss a click that comes before it has
# seen the pointer arrive: the click is given again while the window stays away.
back=""
for try in 1 2 3; do
  eval "$(xdotool getwindowgeometry --shell "$notch")"
  xdotool mousemove $((X + WIDTH - 8 - 10 - 13)) $((Y + 20))
  sleep 0.3
  xdotool click 1
  back=$(timeout 5 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$back" ]] && break
done
[[ -n "$back" ]] || fail "the notch's close button did not bring the main window back"
notch_gone() { ! xdotool search --onlyvisible --name '^tessaloo-notch$' >/dev/null 2>&1; }
wait_for 10 notch_gone || fail "the notch stayed after the window came back"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended"
capsule_width=$WIDTH
eval "$(xdotool getwindowgeometry --shell "$back")"
full_w=$WIDTH full_h=$HEIGHT

# Zen mode from the main menu: the window steps aside and the notch serves
# the agents, with its plus button; its close button quits, saving first.
xdotool windowfocus --sync "$back" 2>/dev/null
menu=$(where "$(printf '\xee\x84\x95')")
[[ -n "$menu" ]] || fail "no menu button in the title bar"
click_in "$back" $menu
wait_for shows 'Zen mode' || fail "the main menu offers no Zen mode"
click_in "$back" $(where 'Zen mode')
wait_for 10 hidden || fail "the main window stayed in Zen mode"
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch in Zen mode"
zen_wide() { eval "$(xdotool getwindowgeometry --shell "$notch")"; (( WIDTH == capsule_width + 36 )); }
wait_for 10 zen_wide || fail "the Zen notch is $WIDTH pixels wide, not $((capsule_width + 36)) with its plus button"
wait_for 10 glowing || fail "the waiting agent's capsule does not glow in Zen mode"
# The first time Zen mode comes on, the program starts with the session.
grep -q '^zen_startup = true' "$work/settings/config.toml" || fail "config.toml does not say zen_startup = true"
[[ -f "$HOME/.config/autostart/tessaloo.desktop" ]] || fail "no autostart entry after the first Zen mode"

# A right click on the notch's face opens the tray menu below it; Escape closes it.
eval "$(xdotool getwindowgeometry --shell "$notch")"
xdotool mousemove $((X + 8 + 10 + 12)) $((Y + 20))
sleep 0.3
xdotool click 3
tray=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-traymenu$' | head -n 1)
[[ -n "$tray" ]] || fail "a right click on the notch's face opened no tray menu"
notch_bottom=$((Y + HEIGHT))
eval "$(xdotool getwindowgeometry --shell "$tray")"
(( Y >= notch_bottom - 40 && WIDTH > 150 && HEIGHT > 60 )) || fail "the tray menu is at $X,$Y (${WIDTH}x$HEIGHT)"
import -window root "$work/tray.png" 2>/dev/null
xdotool key --window "$tray" Escape
tray_gone() { ! xdotool search --onlyvisible --name '^tessaloo-traymenu$' >/dev/null 2>&1; }
wait_for 10 tray_gone || fail "Escape did not close the tray menu"
kill -0 "$app_pid" 2>/dev/null || fail "the program ended with the tray menu"

# Its "Show tessaloo" brings the window back as Zen mode's compact panel,
# centred, beside the notch; closing the panel leaves the notch.
eval "$(xdotool getwindowgeometry --shell "$notch")"
xdotool mousemove $((X + 8 + 10 + 12)) $((Y + 20))
sleep 0.3
xdotool click 3
tray=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-traymenu$' | head -n 1)
[[ -n "$tray" ]] || fail "the tray menu did not open again"
xdotool key --window "$tray" Down Return
compact=$(timeout 10 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$compact" ]] || fail "Show tessaloo did not bring the window back"
compact_size() {
  eval "$(xdotool getwindowgeometry --shell "$compact")"
  (( WIDTH == 560 && HEIGHT == 680 && X == (screen_w - 560) / 2 ))
}
wait_for 10 compact_size || fail "the compact panel is ${WIDTH}x$HEIGHT at $X,$Y, not 560x680 centred"
xdotool search --onlyvisible --name '^tessaloo-notch$' >/dev/null || fail "the notch went with the compact panel"
# Without a window manager the focus given by xdotool reaches the toolkit
# late, after the menu that had it went: the key is sent again then.
for _try in 1 2 3; do
  xdotool windowfocus --sync "$compact" 2>/dev/null
  sleep 1
  press_close "$compact"
  wait_for 3 hidden && break
done
hidden || fail "closing the compact panel did not put it aside"
kill -0 "$app_pid" 2>/dev/null || fail "closing the compact panel ended the program"

# With no tray icon, the main menu of the compact panel offers "Show
# tessaloo": Zen mode ends, the notch goes and the whole window comes back
# at its own size. Zen mode from the menu then steps aside again.
eval "$(xdotool getwindowgeometry --shell "$notch")"
xdotool mousemove $((X + 8 + 10 + 12)) $((Y + 20))
sleep 0.3
xdotool click 3
tray=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-traymenu$' | head -n 1)
[[ -n "$tray" ]] || fail "the tray menu did not open a third time"
xdotool key --window "$tray" Down Return
compact=$(timeout 5 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
# Without a window manager the Return can reach the toolkit before the menu
# has the keyboard back from the compact panel, and be lost: Show, chosen by
# the Down, is taken again.
for _try in 1 2; do
  [[ -n "$compact" ]] && break
  xdotool windowfocus --sync "$tray" 2>/dev/null
  xdotool key --window "$tray" Return
  compact=$(timeout 5 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
done
[[ -n "$compact" ]] || fail "Show tessaloo did not bring the compact panel back"
wait_for 10 compact_size || fail "the compact panel is ${WIDTH}x$HEIGHT at $X,$Y, not 560x680 centred"
xdotool windowfocus --sync "$compact" 2>/dev/null
sleep 0.5
menu=$(where "$(printf '\xee\x84\x95')")
[[ -n "$menu" ]] || fail "no menu button in the compact panel's title bar"
click_in "$compact" $menu
wait_for shows 'Show tessaloo' || fail "the compact panel's main menu offers no Show tessaloo"
click_in "$compact" $(where 'Show tessaloo')
whole() { eval "$(xdotool getwindowgeometry --shell "$compact")"; (( WIDTH == full_w && HEIGHT == full_h )); }
wait_for 10 whole || fail "Show tessaloo left the window ${WIDTH}x$HEIGHT, not ${full_w}x$full_h"
wait_for 10 notch_gone || fail "the notch stayed once Show tessaloo ended Zen mode"
kill -0 "$app_pid" 2>/dev/null || fail "Show tessaloo ended the program"
# (the views' dump holds the closing menu until a frame without it is built)
menu_closed() { ! shows 'Show tessaloo'; }
wait_for 10 menu_closed || fail "the main menu stayed open after Show tessaloo"
sleep 1
menu=$(where "$(printf '\xee\x84\x95')")
click_in "$compact" $menu
whole_menu() { shows 'Zen mode' && ! shows 'Show tessaloo'; }
wait_for 10 whole_menu || fail "the whole window's main menu offers no Zen mode, or still offers Show tessaloo"
click_in "$compact" $(where 'Zen mode')
wait_for 10 hidden || fail "the main window stayed in Zen mode the second time"
notch=$(timeout 10 xdotool search --sync --onlyvisible --name '^tessaloo-notch$' | head -n 1)
[[ -n "$notch" ]] || fail "no notch in Zen mode the second time"

# A window in front behind the notch raises the halo; without one it goes.
eval "$(xdotool getwindowgeometry --shell "$notch")"
xmessage -geometry 400x200+$((X - 100))+0 -name behind "behind" >/dev/null 2>&1 &
behind_pid=$!
behind=$(timeout 10 xdotool search --sync --onlyvisible --name '^behind$' | head -n 1)
[[ -n "$behind" ]] || fail "the window behind the notch did not appear"
xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$behind"
halo_shown() { xdotool search --onlyvisible --name '^tessaloo-halo$' >/dev/null 2>&1; }
wait_for 10 halo_shown || fail "no halo around the notch over the window in front"
xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW 0
halo_gone() { ! halo_shown; }
wait_for 10 halo_gone || fail "the halo stayed once no window was in front"
kill "$behind_pid" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$notch")"
xdotool mousemove $((X + WIDTH - 8 - 10 - 13)) $((Y + 20))
sleep 0.3
xdotool click 1
gone() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_for 20 gone || fail "the Zen notch's close button did not quit"
wait "$app_pid"
status=$?
app_pid=""
(( status == 0 )) || fail "the program ended with status $status"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "zen.sh: hooks installed, busy and idle reached the notch, a foreign writer changed nothing, the notch brought the window back, Zen mode stepped aside and its close button quit"
