#!/usr/bin/env bash
# The Roles dialog under a virtual X server: from the project's terminals,
# the add button's "Roles…" opens it; a new role typed into its form and
# saved is written to the project's roles folder, without shell access, and
# is listed in the dialog.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: roles.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "roles.sh: $program is missing" >&2; exit 1; }

name=roles.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/shop"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="/usr/bin:/bin"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"

shows() { view_shows "$1"; }
hidden() { ! view_shows "$1"; }
where_last() { grep -- " $1\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2; }
# Clicks $2 pixels below the text $1: the field under a field's title.
click_below() {
  local x y
  read -r x y <<<"$(view_where "$1")"
  [[ -n "$x" ]] || fail "'$1' is not shown: $(cat "$(view_dump)")"
  click_view "$x" $((y + $2))
}
role_file="$work/shop/.tessaloo/roles/tester.md"

start_program
open_project_by_load "$work/shop"
show_terminals

# The add button beside the "Terminals" bar; its menu ends with "Roles…".
plus=$(where_last "$(printf '\xee\x84\xbd')")
[[ -n "$plus" ]] || fail "the terminals show no add button: $(cat "$(view_dump)")"
click_view $plus
wait_for shows "Roles…" || fail "the add button's menu has no Roles…: $(cat "$(view_dump)")"
shows Shell || fail "the add button's menu offers no Shell"
click_view $(view_where "Roles…")
wait_for shows "No roles yet." || fail "Roles… did not open the dialog on an empty list: $(cat "$(view_dump)")"
shows "Shell access (the worker may run commands)" || fail "the dialog shows no role form"

# Each drawn frame rewrites the view dump; its inode and time tell frames apart.
frame_stamp() { stat -c '%i %y' "$(view_dump)" 2>/dev/null; }
frame_changed() { [[ "$(frame_stamp)" != "$1" ]]; }
# Types $3 into the field $2 pixels below the title $1. The keys wait until
# two frames were drawn after the click: on a loaded machine the click and the
# first keys could otherwise arrive in one frame, before the field has focus.
type_into() {
  local stamp
  stamp=$(frame_stamp)
  click_below "$1" "$2"
  wait_for 3 frame_changed "$stamp" || true
  stamp=$(frame_stamp)
  wait_for 3 frame_changed "$stamp" || true
  xdotool type --window "$window" --delay 40 "$3"
}

# A new role: its name and prompt typed, then saved.
click_view $(view_where "New role")
wait_for shows Name || fail "New role showed no form: $(cat "$(view_dump)")"
type_into Name 26 "tester"
type_into Prompt 40 "You fix failing tests."
sleep 0.5
import -window root "$work/form.png" 2>/dev/null || fail "no screenshot"
click_view $(where_last Save)
wait_for test -f "$role_file" ||
  fail "Save wrote no role file: $(ls -R "$work/shop/.tessaloo" 2>&1); the dialog: $(cat "$(view_dump)")"
grep -q "You fix failing tests." "$role_file" || fail "the role file lacks its prompt: $(cat "$role_file")"
grep -Eq '^shell: *false' "$role_file" || fail "a new role was saved with shell access: $(cat "$role_file")"
wait_for shows tester || fail "the saved role is not listed: $(cat "$(view_dump)")"
hidden "No roles yet." || fail "the list still says it is empty"

# Close drops the dialog; the role stays on disk.
click_view $(where_last Close)
wait_for hidden "No roles yet." || true
wait_for hidden "Shell access (the worker may run commands)" || fail "Close did not close the dialog"
stop_program
test -f "$role_file" || fail "the role file is gone after quitting"
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "roles.sh: Roles… opened the dialog, a new role was saved to $role_file without shell access"
