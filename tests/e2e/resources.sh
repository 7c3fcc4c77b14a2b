#!/usr/bin/env bash
# A project opens from the start page, from an empty settings folder, under
# a virtual X server: the project page's resources card counts the
# processes tessaloo runs, its header's "{n} processes" and "Stack" show
# uncut at the default window size, and its "{n} processes" button opens the
# Processes window, which lists the project's shell among them.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: resources.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "resources.sh: $program is missing" >&2; exit 1; }

name=resources.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 349 418 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/demo"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

start_program
open_project_by_load "$project"
wait_for 20 find_shell || fail "the project started no shell"

counted() { grep -q -E -- ' [0-9]+ processes$' "$(view_dump)"; }
wait_for 20 counted || fail "the resources card counts no processes: $(cat "$(view_dump)")"
view_shows "Resources" || fail "the resources card has no title: $(cat "$(view_dump)")"
grep -q -E -- ' [0-9.]+% of all CPU$| …$' "$(view_dump)" || fail "the CPU meter shows nothing: $(cat "$(view_dump)")"
button=$(grep -m 1 -E -- ' [0-9]+ processes$' "$(view_dump)" | cut -d ' ' -f 1,2)
# At the window's default size the header's buttons fit beside its title.
fail_if_cut "$(grep -m 1 -E -- ' [0-9]+ processes$' "$(view_dump)" | cut -d ' ' -f 3-)" "Stack" "Resources"
window_open() { view_shows "Processes" && view_shows "tessaloo_shell"; }
for try in 1 2 3; do
  click_view $button
  wait_for 5 window_open && break
done
window_open || fail "the Processes window does not list the shell: $(cat "$(view_dump)")"
view_shows "tessaloo" || fail "the Processes window does not list tessaloo itself: $(cat "$(view_dump)")"
import -window root "$work/processes.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/processes.png" ]] || fail "the screenshot is empty"

quit_from_menu
echo "resources.sh: the resources card counted the processes and its button opened the Processes window listing the project's shell"
