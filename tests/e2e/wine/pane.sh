#!/usr/bin/env bash
# The Windows program under wine with a display: the project opened from its
# start page shows its terminals; its first pane runs the own
# shell, which stays at its prompt and runs a typed line, shows a command's
# output on the row under it and the shell's folder beside the pane's name,
# keeps running when Ctrl+C stops the program a line runs, and Alt+F4 ends
# the program with every process it started.
# $1 is the Windows build folder; WINEPREFIX names the wine prefix.
set -uo pipefail
build=$(cd "${1:?usage: pane.sh <windows build folder>}" && pwd)
program="$build/tessaloo.exe"
[[ -f "$program" ]] || { echo "pane.sh: $program is missing" >&2; exit 1; }
: "${WINEPREFIX:?pane.sh: WINEPREFIX must name the wine prefix}"
export WINEDEBUG=-all

name=wine/pane.sh
source "$(dirname "$0")/../lib/run.sh"
source "$(dirname "$0")/../lib/xserver.sh"
source "$(dirname "$0")/../lib/start.sh"
source "$(dirname "$0")/../lib/wine.sh"
source "$(dirname "$0")/../lib/project.sh"
start_xvfb 331 400 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -p "$work/settings" "$work/record" "$work/proj"
# A close request quits here (by default the window steps aside to the notch).
printf 'close = "quit"\n' >"$work/settings/config.toml"
export TESSALOO_DIR=$(windows_path "$work/settings") TESSALOO_RECORD=$(windows_path "$work/record")
# The pane opens in a project picked on the start page.
export TESSALOO_VIEW_DUMP=$(windows_path "$work/views.txt")
view_dump_file="$work/views.txt"
# The focused pane's rows, as the window drew them last.
export TESSALOO_GRID_DUMP=$(windows_path "$work/grid.txt")
project=$(windows_path "$work/proj")
unset TESSALOO_STATS

# The programs of this prefix started from the given program: a path of the
# build (wine names a program by the path it was started with: the one
# started here by that path, the ones the program starts by their Windows
# path) or a bare file name (the program's own name, in any case). A word
# elsewhere in a command line would match this script too, whose line holds
# the build's folder.
prefix_programs() {
  local p first want=${1,,} windows
  windows=$(windows_path "$1")
  windows=${windows,,}
  for p in /proc/[0-9]*; do
    { tr '\0' '\n' <"$p/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
    first=$({ tr '\0' '\n' <"$p/cmdline"; } 2>/dev/null | head -n 1)
    first=${first,,}
    if [[ "$want" == */* ]]; then
      [[ "$first" == "$want" || "$first" == "$windows" ]] || continue
    else
      [[ "${first##*[/\\]}" == "$want" ]] || continue
    fi
    echo "${p#/proc/} $first"
  done
}
shell_program="$build/tessaloo_shell.exe"

/usr/lib/wine/wine64 "$program" >"$work/app.log" 2>&1 &
app_pid=$!
window=$(find_window 30 '^Tessaloo$')
[[ -n "$window" ]] || fail "the main window did not appear"
xdotool windowmap --sync "$window" 2>/dev/null
open_project_by_file_dialog "$project"
show_terminals

record() { cat "$work"/record/pane-*.out 2>/dev/null; }
for _ in $(seq 100); do
  record | grep -aq $'\e]133;A' && break
  sleep 0.1
done
record | grep -aq $'\e]133;A' || fail "the pane's shell showed no prompt"
sleep 1
[[ -n "$(prefix_programs "$shell_program")" ]] || fail "the pane's shell ended: $(record | tr -d '\000-\037' | tail -c 300)"

xdotool windowmap --sync "$window" 2>/dev/null
xdotool windowfocus --sync "$window" 2>/dev/null
# The quotes go in the echoed line, not in what it prints.
xdotool type --delay 30 'echo wine-pane-"ok"'
xdotool key Return
for _ in $(seq 100); do
  record | grep -aq 'wine-pane-ok' && break
  sleep 0.1
done
record | grep -aq 'wine-pane-ok' || fail "the typed line did not run: $(record | tr -d '\000-\037' | tail -c 300)"

grid_rows() { sed -n 's/^row //p' "$work/grid.txt" 2>/dev/null | sed 's/ *$//'; }
screen() { grid_rows | grep -v '^$' | tail -n 8 | tr '\n' '|'; }
# The window's labels as the view dump lists them (after the two
# coordinates); a pane's name follows its two-digit number.
labels() { cut -d ' ' -f 3- "$view_dump_file" 2>/dev/null; }
pane_names() { labels | grep -E '^[0-9]{2}  ' | tr '\n' '|'; }

# A command's output goes on the row under the command; the prompt's row
# holds the prompt alone (no piece of the folder's mark), and the pane shows
# the folder the shell reports after a cd.
mkdir -p "$work/proj/sub"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool type --delay 30 'cd sub'
xdotool key Return
xdotool type --delay 30 'echo hi'
xdotool key Return
echo_answered() { grid_rows | grep -A 1 -x '   echo hi' | tail -n 1 | grep -qx 'hi'; }
wait_for 20 echo_answered || fail "echo hi did not show hi on the row under it: $(screen)"
grid_rows | grep -q 'proj"' && fail "a piece of the folder's mark shows in the pane: $(screen)"
folder_shown() { labels | grep -qxF "$project\\sub"; }
wait_for 20 folder_shown || fail "the pane does not show the shell's folder $project\\sub: $(labels | tr '\n' '|')"

# Ctrl+C stops the program a line runs and leaves the shell at its prompt,
# in the same pane.
shell_before=$(prefix_programs "$shell_program" | cut -d ' ' -f 1)
xdotool type --delay 30 'ping -n 100 127.0.0.1'
xdotool key Return
ping_prints() { grid_rows | grep -v 'ping -n' | grep -q '127\.0\.0\.1'; }
wait_for 30 ping_prints || fail "ping printed nothing: $(screen)"
[[ -n "$(prefix_programs ping.exe)" ]] || fail "no ping.exe runs in the prefix while ping prints"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key ctrl+c
ping_gone() { [[ -z "$(prefix_programs ping.exe)" ]]; }
wait_for 20 ping_gone || fail "Ctrl+C did not stop ping: $(screen)"
[[ "$(prefix_programs "$shell_program" | cut -d ' ' -f 1)" == "$shell_before" ]] ||
  fail "Ctrl+C ended the pane's shell: $(screen) $(pane_names)"
labels | grep -q 'Terminal 2$' && fail "Ctrl+C replaced the pane: $(pane_names)"
xdotool type --delay 30 'echo after-ctrl-c'
xdotool key Return
after_answered() { grid_rows | grep -A 1 -x '   echo after-ctrl-c' | tail -n 1 | grep -qx 'after-ctrl-c'; }
wait_for 20 after_answered || fail "the shell did not run a line after Ctrl+C: $(screen)"

close_by_alt_f4
left=$(prefix_programs "$program"; prefix_programs "$shell_program")
[[ -z "$left" ]] || fail "processes left in the prefix: $left"
echo "$name: the pane's shell runs typed lines, shows their output under them and its folder, outlives Ctrl+C, and Alt+F4 leaves no process behind"
