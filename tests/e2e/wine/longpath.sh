#!/usr/bin/env bash
# The Windows program under wine opening projects whose folders' paths pass
# the length a program can start in. A 281-character path: the pane's shell
# starts in the folder (by its short name), where `ls` lists the folder's
# file. A path too long even by its short name: the pane's output begins
# with the notice that says so and names the folder above it where the shell
# starts, and `ls` there lists that folder's file.
# $1 is the Windows build folder; WINEPREFIX names the wine prefix.
set -uo pipefail
build=${1:?usage: longpath.sh <windows build folder>}
program="$build/tessaloo.exe"
[[ -f "$program" ]] || { echo "longpath.sh: $program is missing" >&2; exit 1; }
: "${WINEPREFIX:?longpath.sh: WINEPREFIX must name the wine prefix}"
export WINEDEBUG=-all

name=wine/longpath.sh
source "$(dirname "$0")/../lib/run.sh"
source "$(dirname "$0")/../lib/xserver.sh"
source "$(dirname "$0")/../lib/start.sh"
source "$(dirname "$0")/../lib/wine.sh"
start_xvfb 331 400 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -p "$work/settings"
printf 'close = "quit"\n' >"$work/settings/config.toml"
export TESSALOO_DIR=$(windows_path "$work/settings")
export TESSALOO_VIEW_DUMP=$(windows_path "$work/views.txt") TESSALOO_GRID_DUMP=$(windows_path "$work/grid.txt")
view_dump_file="$work/views.txt"
unset TESSALOO_STATS

# What the first pane's program sent, without the recording's own size marks.
record() { cat "$work"/record/pane-*.out 2>/dev/null | sed $'s/\e_tessaloo-resize;[0-9;]*\e\\\\//g'; }
prompt_shown() { record | grep -aq $'\e]133;A'; }
grid_shows() { grep -qF -- "$1" "$work/grid.txt" 2>/dev/null; }
grid_rows() { grep '^row' "$work/grid.txt" 2>/dev/null | sed 's/^row //; s/ *$//' | grep -v '^$'; }

# Starts the program with the project in $1 as its one recent project, opens
# it from the start page and waits for its first pane's prompt.
open_project() {
  local project=$1 windows_project
  windows_project=$(windows_path "$project")
  rm -rf "$work/record" "$work/grid.txt"
  mkdir -p "$work/record"
  export TESSALOO_RECORD=$(windows_path "$work/record")
  printf '{"version": 1, "recent": [{"path": "%s", "name": "%s", "opened": 1}]}\n' \
    "${windows_project//\\/\\\\}" "$(basename "$project")" >"$work/settings/recent.json"
  /usr/lib/wine/wine64 "$program" >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(find_window 30 '^Tessaloo$')
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowmap --sync "$window" 2>/dev/null
  open_recent "$(basename "$project")"
  show_terminals
  wait_for 20 prompt_shown || fail "the pane's shell showed no prompt: $(record | tr -d '\000-\037' | tail -c 400)"
}

# Types `ls` in the pane and waits until the pane shows $1.
ls_shows() {
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool type --delay 30 'ls'
  xdotool key Return
  wait_for 20 grid_shows "$1" || fail "the pane's ls does not show $1: $(grid_rows)"
}

quit_program() { close_by_alt_f4; }

# A project whose Windows path is exactly 281 characters long.
long="$work/p"
while (( ${#long} + 2 + 41 < 281 )); do long+="/$(printf 'a%.0s' $(seq 40))"; done
long+="/$(printf 'z%.0s' $(seq $((281 - ${#long} - 2 - 1))))"
mkdir -p "$long" && touch "$long/in-the-project.txt"
(( $(windows_path "$long" | tr -d '\n' | wc -c) == 281 )) || fail "the project's path is not 281 characters long"
open_project "$long"
ls_shows in-the-project.txt
record | grep -aq "too long" && fail "a folder that fits by its short name was said to be too long"
quit_program

# A project too deep even by its short names: each folder holds a file that
# names its depth.
deep="$work/q"
for depth in $(seq 34); do
  deep+="/abcdefghijkl"
  mkdir -p "$deep" && touch "$deep/depth-$depth.txt"
done
windows_deep=$(windows_path "$deep")
open_project "$deep"
said="The folder's path is too long for Windows to start a program in (${#windows_deep} characters; at most 258): $windows_deep"
[[ "$(record | head -c ${#said})" == "$said" ]] || fail "the pane's output does not begin with the notice: $(record | head -c 600)"
instead=$(record | grep -ao 'This pane starts in [^ ]* instead\.' | head -n 1 | sed 's/^This pane starts in //; s/ instead\.$//')
[[ -n "$instead" ]] || fail "the notice names no folder the shell starts in"
# The folder named is the project's ancestor at the depth of its separators.
root_depth=$(windows_path "$work/q" | tr -cd '\\' | wc -c)
depth=$(( $(printf '%s' "$instead" | tr -cd '\\' | wc -c) - root_depth ))
(( depth > 0 && depth < 34 )) || fail "the shell starts in $instead, not a folder of the project"
ls_shows "depth-$depth.txt"
quit_program
echo "$name: a 281-character project folder gets its shell in it; a longer one says in the pane where the shell starts"
