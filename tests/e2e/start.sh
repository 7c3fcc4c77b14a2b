#!/usr/bin/env bash
# The start page under a virtual X server: the window opens on it; a fresh
# settings folder lists no workspace; of the recent folders, a deleted one
# shows "Not found", cannot be opened and leaves the list by "Remove from
# recent"; the filter narrows the list; a click on an entry opens it.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: start.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "start.sh: $program is missing" >&2; exit 1; }

name=start.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/alpha" "$work/beta" "$work/delta" "$work/echo" "$work/gone"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"

shows() { view_shows "$1"; }
hidden() { ! view_shows "$1"; }
listed() { grep -q "\"$1\"" "$work/settings/recent.json" 2>/dev/null; }
# The x, y of the text $1 on the line of the text $2 (the nearest one below or above).
on_row_of() {
  local y
  read -r _ y <<<"$(view_where "$2")"
  grep -- " $1\$" "$(view_dump)" | awk -v y="$y" '{ d = $2 - y; if (d < 0) d = -d; if (best == "" || d < best) { best = d; at = $1 " " $2 } } END { print at }'
}

# A fresh settings folder: nothing opens, the start page has no workspace.
start_program
wait_for 20 shows "No workspaces yet" || fail "a fresh start does not show the empty recent list: $(cat "$(view_dump)" 2>/dev/null)"
shows "Load…" || fail "the start page offers no Load…"
search=$(printf '\xee\x85\x91')  # the filter field's icon
hidden "$search" || fail "the filter shows for an empty list"
pgrep -P "$app_pid" >/dev/null && fail "a terminal started with no project open"
import -window root "$work/empty.png" 2>/dev/null || fail "no screenshot"
stop_program

# Five recent folders, opened one after the other, one of them deleted since.
start_program
open_project_by_load "$work/echo"
for folder in delta beta gone alpha; do load_another_project "$work/$folder"; done
stop_program
rm -rf "$work/gone"
start_program
wait_for 20 shows Recent || fail "the start page did not show: $(cat "$(view_dump)" 2>/dev/null)"
shows "Not found" || fail "the deleted folder is not marked Not found: $(cat "$(view_dump)")"
for entry in alpha gone beta delta echo; do shows "$entry" || fail "the recent list lacks $entry"; done
shows "$search" || fail "five entries show no filter"

# A click on the gone folder opens nothing.
click_view $(view_where gone)
sleep 1
shows Recent || fail "a click on a gone folder left the start page"

# The filter: "  ECH " keeps echo alone.
click_view $(view_where "$search")
sleep 0.3
xdotool type --window "$window" --delay 40 "  ECH "
wait_for hidden alpha || fail "the filter kept alpha: $(cat "$(view_dump)")"
shows echo || fail "the filter lost echo"
xdotool key --window "$window" ctrl+a BackSpace
wait_for shows alpha || fail "clearing the filter did not bring the list back"

# "Remove from recent" drops the gone folder from the list and its file.
more=$(on_row_of "$(printf '\xee\x82\xb6')" gone)
[[ -n "$more" ]] || fail "the gone folder's row has no More actions button"
click_view $more
wait_for shows "Remove from recent" || fail "More actions showed no menu: $(cat "$(view_dump)")"
click_view $(view_where "Remove from recent")
wait_for hidden "Not found" || fail "the gone folder is still listed"
gone_dropped() { ! listed "$work/gone"; }
wait_for 5 gone_dropped ||
  fail "recent.json still lists the gone folder: $(cat "$work/settings/recent.json")"
listed "$work/beta" || fail "Remove from recent dropped another entry too"

# A click on beta opens it: the start page gives way to its task page, and
# beta is the newest recent project.
open_recent beta
wait_for 10 test -d "$work/beta/.tessaloo" || fail "beta did not open as a project"
import -window root "$work/opened.png" 2>/dev/null || fail "no screenshot"
newest() { /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["recent"][0]["path"])' \
  "$work/settings/recent.json" 2>/dev/null; }
beta_newest() { [[ "$(newest)" == "$work/beta" ]]; }
wait_for 5 beta_newest || fail "beta is not the newest recent project: $(newest)"
stop_program
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "start.sh: the start page lists the recent folders, marks and removes a gone one, filters, and opens a click"
