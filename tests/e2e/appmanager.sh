#!/usr/bin/env bash
# The App Manager under a virtual X server, from an empty settings folder: a
# project with a dev script opens from the start page, its processes column
# shows the App Manager with the App item and, from its dependencies, the
# Library item; "Mail" picked in the header's
# "+" menu is written to processes.json as "items": ["mail"] and tells
# "Mail: not built yet"; the detect button then finds "Nothing new found";
# the service's Run makes the header say it runs, and Stop "All stopped",
# both uncut beside the title at the default window size; a cache server added by the menu's Caching gets
# a row named for it (it runs the installed server), which processes.json keeps;
# opened again, Run asks before the command of processes.json runs, saying
# tessaloo wrote it from the project's own files, and "Run it" runs it.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: appmanager.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "appmanager.sh: $program is missing" >&2; exit 1; }

name=appmanager.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "scripts": { "dev": "node server.js" }, "dependencies": { "zod": "^3" } }\n' >"$project/package.json"
printf 'require("http").createServer((q, s) => s.end("ok")).listen(0);\n' >"$project/server.js"

plus=$'\xee\x84\xbd'      # U+E13D
redetect=$'\xee\x85\x85'  # U+E145

# A text inside the App Manager's column (the Workstation has a Run too).
in_column() {
  local text=$1 title_x
  title_x=$(view_where "App Manager" | cut -d ' ' -f 1)
  [[ -n "$title_x" ]] || return 1
  awk -v t="$text" -v tx="$title_x" '
    { s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if (s == t && $1 + 40 >= tx) { print $1 " " $2; found = 1; exit } }
    END { exit !found }' "$(view_dump)"
}

start_program
open_project_by_load "$project"

wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 20 view_shows "App" || fail "the App Manager lists no App item: $(cat "$(view_dump)")"
# Its dependencies are read after the open: zod makes the Library item.
wait_for 20 in_column "Library" >/dev/null || fail "the App Manager lists no Library item for zod: $(cat "$(view_dump)")"

# The header's buttons: the glyph on the title's line furthest right.
header_button() {
  local glyph=$1 title_y
  title_y=$(view_where "App Manager" | cut -d ' ' -f 2)
  [[ -n "$title_y" ]] || return 1
  awk -v g="$glyph" -v ty="$title_y" '
    { text = $0; sub(/^[^ ]+ [^ ]+ /, "", text)
      if (text == g && ($2 - ty) * ($2 - ty) <= 64 && (best == "" || $1 > bx)) { best = $1 " " $2; bx = $1 } }
    END { if (best == "") exit 1; print best }' "$(view_dump)"
}

at=$(header_button "$plus") || fail "the App Manager header has no + button: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
  wait_for 5 view_shows "Add to the App Manager" && break
done
view_shows "Add to the App Manager" || fail "+ did not open the add-item menu: $(cat "$(view_dump)")"
# Its entries' blurbs fit whole in the menu's two columns.
fail_if_cut "HTTP clients, websockets" "Validation, state, dates" "Postgres and others" "Sending mail"
import -window root "$work/menu.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/menu.png" ]] || fail "the screenshot is empty"

click_view $(view_where "Mail")
items_written() {
  python3 - "$project/.tessaloo/processes.json" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
sys.exit(0 if doc.get("items") == ["mail"] else 1)
PY
}
wait_for 20 items_written || fail "processes.json does not hold \"items\": [\"mail\"]: $(cat "$project/.tessaloo/processes.json" 2>&1)"
wait_for 20 view_shows "Mail: not built yet" || fail "picking Mail showed no notice: $(cat "$(view_dump)")"
wait_for 20 view_shows "Mail" || fail "the added Mail item is not listed: $(cat "$(view_dump)")"
menu_closed() { ! view_shows "Add to the App Manager"; }
wait_for 10 menu_closed || fail "the menu stayed open after the pick"

at=$(header_button "$redetect") || fail "the App Manager header has no detect button: $(cat "$(view_dump)")"
click_view $at
wait_for 20 view_shows "Nothing new found" || fail "detecting again did not say Nothing new found: $(cat "$(view_dump)")"
import -window root "$work/redetect.png" 2>/dev/null || fail "no screenshot could be taken"

# The column is narrow: the summary leaves out the total.
wait_for 10 in_column "Run" >/dev/null || fail "the service's row offers no Run: $(cat "$(view_dump)")"
click_view $(in_column "Run")
wait_for 20 view_shows "1 running" || fail "Run did not make the header say 1 running: $(cat "$(view_dump)")"
wait_for 10 in_column "Stop" >/dev/null || fail "the running service offers no Stop: $(cat "$(view_dump)")"
click_view $(in_column "Stop")
wait_for 20 view_shows "All stopped" || fail "Stop did not make the header say All stopped: $(cat "$(view_dump)")"
# At the window's default size the header's title and summary fit whole.
fail_if_cut "App Manager" "All stopped"

# A cache server added by the + menu's Caching and its dialog gets a row
# that says where it runs, and processes.json keeps it.
at=$(header_button "$plus") || fail "the App Manager header has no + button: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
  wait_for 5 view_shows "Add to the App Manager" && break
done
view_shows "Caching" || fail "the add-item menu offers no Caching: $(cat "$(view_dump)")"
click_view $(view_where "Caching")
wait_for 10 view_shows "Add a cache server" || fail "Caching opened no cache server dialog: $(cat "$(view_dump)")"
# The dialog is drawn last: its Add is the last one shown.
click_view $(grep -E -- "^[0-9-]+ [0-9-]+ Add\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
wait_for 20 in_column "Redis" >/dev/null ||
  fail "the added cache server has no row: $(cat "$(view_dump)")"
cache_written() { grep -q '"cmd": *"[^"]*redis-server --port ' "$project/.tessaloo/processes.json" 2>/dev/null; }
wait_for 20 cache_written || fail "processes.json does not keep the cache server: $(cat "$project/.tessaloo/processes.json" 2>&1)"

# Opened again, the service's command comes from processes.json, which
# tessaloo wrote from its own reading of package.json: the question before
# it runs says so, and "Run it" runs it.
quit_from_menu
start_program "shop"
wait_for 20 in_column "Run" >/dev/null || fail "the service's row offers no Run after the project opened again: $(cat "$(view_dump)")"
question="Run this command from the project's processes.json?"
for try in 1 2 3; do
  click_view $(in_column "Run")
  wait_for 5 view_shows "$question" && break
done
view_shows "$question" || fail "Run of a command from processes.json asked nothing: $(cat "$(view_dump)")"
view_shows "tessaloo wrote it there from the project's own files (its scripts and manifests): run it only if you trust what it does." ||
  fail "the question does not say tessaloo wrote the command: $(cat "$(view_dump)")"
view_shows "It came with the project, not from you: run it only if you trust what it does." &&
  fail "the question says tessaloo's own command came with the project: $(cat "$(view_dump)")"
import -window root "$work/question.png" 2>/dev/null || fail "no screenshot could be taken"
click_view $(view_where "Run it")
wait_for 20 view_shows "1 running" || fail "Run it did not run the command: $(cat "$(view_dump)")"
click_view $(in_column "Stop")
wait_for 20 view_shows "All stopped" || fail "Stop did not stop it: $(cat "$(view_dump)")"

quit_from_menu
echo "appmanager.sh: the App Manager listed the project's App and its Library item, Mail picked under + was saved as an item and told it is not built yet, detecting again found nothing new, and the service's Run and Stop showed in the header's summary, and the added cache server got a row that runs the installed redis-server; opened again, the question before its command ran said tessaloo had written it from the project's files"
