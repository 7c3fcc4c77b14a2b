#!/usr/bin/env bash
# The command palette under a virtual X server, from an empty settings
# folder: Ctrl+Shift+P opens it over the start page, and the main menu's
# "Commands…" opens it too; typing narrows it and Enter runs the entry:
# "Switch between light and dark" turns the window's colours over and is
# saved. "Sample: approve an agent's commands" opens the approval dialog,
# "Run these commands?": one click on "Approve and run" only arms it, the
# second approves ("Approved (sample)"), and "Deny" denies ("Denied
# (sample)"). "Sample: an alert" shows its toast and the alert banner;
# "Mark handled" hides the banner with a toast whose Undo brings it back.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: palette.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "palette.sh: $program is missing" >&2; exit 1; }

name=palette.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/start.sh"
source "$(dirname "$0")/lib/project.sh"
start_xvfb 262 330 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
# An empty settings folder: config.toml is the program's own to write.
mkdir -p "$work/settings" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt"

shows() { grep -q -- " $1\$" "$work/views.txt" 2>/dev/null; }
hidden() { ! shows "$1"; }
where() { grep -m 1 -- " $1\$" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_at() {  # window x, y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool click 1
}
dump() { cat "$work/views.txt" 2>/dev/null; }
# The mean brightness (0-100) of the window's title band in a screenshot.
band_brightness() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root "$work/band.png" 2>/dev/null || return 1
  convert "$work/band.png" -crop "${WIDTH}x30+${X}+$((Y + 5))" -colorspace Gray -format '%[fx:int(100*mean)]' info:
}
# The palette's footer names its keys; the list scrolls past its first rows.
palette_open() { shows 'Navigate' && shows 'Load a project…'; }
palette_closed() { hidden 'Navigate'; }
# Ctrl+Shift+P, given again while the palette has not shown (a key the
# window took before it was ready is lost).
open_palette() {
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" ctrl+shift+p
    wait_for 5 palette_open && return 0
  done
  fail "Ctrl+Shift+P did not open the palette: $(dump)"
}
# Runs the entry that TEXT finds by typing it and pressing Enter.
run_entry() {
  open_palette
  xdotool type --delay 40 "$1"
  wait_for hidden 'Save layout as…' || fail "typing $1 did not narrow the palette: $(dump)"
  wait_for shows "$2" || fail "the palette does not offer $2: $(dump)"
  xdotool key Return
  wait_for palette_closed || fail "Enter did not close the palette: $(dump)"
}

cd "$work/home" || fail "no folder to start in"
"$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowsize --sync "$window" 1100 760
xdotool windowfocus --sync "$window" 2>/dev/null
wait_for 20 shows Recent || fail "the start page did not show: $(dump)"

# Ctrl+Shift+P opens the palette over the start page, its groups in order;
# Escape closes it.
open_palette
for group in Workspace Local; do shows "$group" || fail "the palette has no $group group: $(dump)"; done
shows 'Load a project…' || fail "the palette offers no Load a project…: $(dump)"
xdotool key Escape
wait_for palette_closed || fail "Escape did not close the palette: $(dump)"

# The main menu's Commands… shows the key and opens the palette too.
hamburger=$(where "$(printf '\xee\x84\x95')")
[[ -n "$hamburger" ]] || fail "no menu button in the title bar"
click_at $hamburger
wait_for shows 'Commands…' || fail "the main menu offers no Commands…: $(dump)"
shows 'Ctrl+Shift+P' || fail "Commands… does not show its key: $(dump)"
click_at $(where 'Commands…')
wait_for palette_open || fail "Commands… did not open the palette: $(dump)"
xdotool key Escape
wait_for palette_closed || fail "Escape did not close the palette: $(dump)"

# The theme switch turns the window's colours over, and the choice is kept.
before=$(band_brightness) || fail "no screenshot"
run_entry 'light and dark' 'Switch between light and dark'
turned() {
  local now
  now=$(band_brightness) || return 1
  (( (before < 50 && now >= 50) || (before >= 50 && now < 50) ))
}
wait_for turned || fail "the title band kept its brightness ($before, now $(band_brightness))"
wait_for test -s "$work/settings/config.toml" || fail "the theme was not saved"
grep -q '^theme' "$work/settings/config.toml" || fail "config.toml has no theme: $(cat "$work/settings/config.toml")"

# The sample approval card is the approval dialog: one click on "Approve and
# run" only arms it; the second approves.
run_entry 'approve an agent' "Sample: approve an agent's commands"
wait_for shows 'Run these commands?' || fail "the sample card did not open the approval dialog: $(dump)"
grep -qF ' The api agent asks to run these commands in D:\work\shop.' "$work/views.txt" || fail "the dialog does not name the agent: $(dump)"
shows 'Sample' && shows 'Local' && shows 'PowerShell' || fail "the dialog lacks its badges or its shell: $(dump)"
click_at $(where 'Approve and run')
wait_for shows 'Click again to run' || fail "a click on Approve and run did not arm it: $(dump)"
shows 'Run these commands?' || fail "one click closed the dialog: $(dump)"
click_at $(where 'Click again to run')
wait_for shows 'Approved (sample)' || fail "the second click did not approve: $(dump)"
wait_for hidden 'Run these commands?' || fail "the dialog stayed open after its answer: $(dump)"
shows "Nothing ran: the api agent's commands run once agents have their tools (Phase 7)." ||
  fail "the toast does not say that nothing ran: $(dump)"

run_entry 'approve an agent' "Sample: approve an agent's commands"
wait_for shows 'Run these commands?' || fail "the sample card did not open again: $(dump)"
click_at $(where 'Deny')
wait_for shows 'Denied (sample)' || fail "Deny did not deny: $(dump)"
wait_for hidden 'Run these commands?' || fail "the dialog stayed open after Deny: $(dump)"

# The sample alert: its toast and the banner; Mark handled hides it with a
# toast whose Undo shows it again.
banner='Sample alert: api stopped on Local at 14:02 (exit code 1). Its log is in the App Manager.'
run_entry 'an alert' 'Sample: an alert'
wait_for shows 'api stopped on Local' || fail "the sample alert posted no toast: $(dump)"
wait_for shows "$banner" || fail "the alert banner did not show: $(dump)"
import -window root "$work/banner.png" 2>/dev/null || fail "no screenshot"
click_at $(where 'Mark handled')
wait_for hidden "$banner" || fail "Mark handled did not hide the banner: $(dump)"
wait_for shows 'Alert marked handled' || fail "Mark handled posted no toast: $(dump)"
wait_for shows 'Undo' || fail "the toast has no Undo: $(dump)"
# Under the pointer the toasts fan out into a list: Undo is clicked where
# it lies once they have.
hover_at() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
}
hover_at $(where 'Undo')
undo_at=""
settled() {
  local now
  now=$(where 'Undo')
  [[ -n "$now" && "$now" == "$undo_at" ]] && return 0
  undo_at=$now
  [[ -n "$now" ]] && hover_at $now
  sleep 0.3
  return 1
}
wait_for settled || fail "the toasts did not settle under the pointer: $(dump)"
click_at $undo_at
wait_for shows "$banner" || fail "Undo did not show the banner again: $(dump)"

[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "palette.sh: the palette opens by Ctrl+Shift+P and by the menu, switches the theme, and runs both samples"
