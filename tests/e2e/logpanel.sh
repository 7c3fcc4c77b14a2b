#!/usr/bin/env bash
# The Log & Stats panel under a virtual X server: a small repository is
# loaded from the start page with an empty settings folder; its code map is
# scanned from the "code" card, which writes the map's size to the
# project's log; the terminals page then shows the panel beside the
# terminal, open, with the counts of the terminals by activity and that log
# line. Its "Log & Stats" toggle folds it to its header (no counts, no
# lines), keeps the fold in the workspace file, and opens it again.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: logpanel.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "logpanel.sh: $program is missing" >&2; exit 1; }

name=logpanel.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 685 754 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

repo="$work/demo"
mkdir -p "$repo/src"
printf 'import { b } from "./b";\nexport const a = b;\n' >"$repo/src/a.ts"
printf 'export const b = 1;\n' >"$repo/src/b.ts"
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm "fixture"

source "$(dirname "$0")/lib/program.sh"

start_program
open_project_by_load "$repo"

# The code map's scan is what writes to the project's log here.
wait_for view_shows "Not scanned" || fail "the code card does not say Not scanned: $(cat "$(view_dump)")"
map_open() { view_shows "Scan codebase"; }
for try in 1 2 3; do
  click_view $(view_where "Not scanned")
  wait_for 5 map_open && break
done
map_open || fail "a click on the code card did not open the map: $(cat "$(view_dump)")"
click_view $(view_where "Scan codebase")
wait_for 20 test -f "$repo/.tessaloo/map.json" || fail "the scan wrote no map.json: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape

show_terminals
# The counts are one line in what the toggle leaves of the panel's width:
# its start shows, cut when it does not fit.
counts_show() { grep -q -- " 0 working  ·  0" "$(view_dump)" 2>/dev/null; }
logged="Code map: 2 files, 1 link"
panel_open() { view_shows "Log & Stats" && counts_show && view_shows "$logged"; }
wait_for 20 panel_open || fail "the terminals page shows no open Log & Stats panel with the log line: $(cat "$(view_dump)")"

# At the window's default size the counts and the log's line fit whole.
fail_if_cut "$(grep -m 1 -- " 0 working " "$(view_dump)" | cut -d ' ' -f 3-)" "$logged"

# The panel stands at the right of the terminal, which ends before it.
read -r lx _ <<<"$(view_where "Log & Stats")"
(( lx > 640 )) || fail "the panel's header is at x $lx, not beside the terminal"
import -window root "$work/open.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/open.png" ]] || fail "the screenshot is empty"

# Its toggle folds it to the header and back.
folded() { view_shows "Log & Stats" && ! counts_show && ! view_shows "$logged"; }
for try in 1 2 3; do
  click_view $(view_where "Log & Stats")
  wait_for 5 folded && break
done
folded || fail "the toggle did not fold the panel: $(cat "$(view_dump)")"
workspace_folded() { grep -rqs '"folded": true' "$repo/.tessaloo" "$work/settings"; }
wait_for 10 workspace_folded || fail "the fold was not saved with the workspace"
for try in 1 2 3; do
  click_view $(view_where "Log & Stats")
  wait_for 5 panel_open && break
done
panel_open || fail "the toggle did not open the panel again: $(cat "$(view_dump)")"
echo "logpanel.sh: ok"
