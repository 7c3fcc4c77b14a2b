#!/usr/bin/env bash
# The Linux pack's offer under a virtual X server, from an empty settings
# folder: a project opens from the start page, "Caching" picked in the App
# Manager's "+" menu opens "Add a cache server", and its Add lists a Redis
# that waits for the pack, saved in processes.json; the pack offer under it
# names Redis and, on Linux, says the pack is only available on Windows and
# offers no set-up. $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: packoffer.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "packoffer.sh: $program is missing" >&2; exit 1; }

name=packoffer.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
start_xvfb 417 486 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "scripts": { "dev": "node server.js" }, "dependencies": { "zod": "^3" } }\n' >"$project/package.json"
printf 'require("http").createServer((q, s) => s.end("ok")).listen(0);\n' >"$project/server.js"

plus=$'\xee\x84\xbd'      # U+E13D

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
click_view $(view_where "Caching")
wait_for 20 view_shows "Add a cache server" || fail "picking Caching opened no cache server dialog: $(cat "$(view_dump)")"
wait_for 10 view_shows "Add" || fail "the cache server dialog has no Add: $(cat "$(view_dump)")"
click_view $(view_where "Add")

caches_written() {
  python3 - "$project/.tessaloo/processes.json" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
caches = doc.get("caches") or []
sys.exit(0 if len(caches) == 1 and "redis" in json.dumps(caches[0]).lower() else 1)
PY
}
wait_for 20 caches_written || fail "processes.json holds no Redis cache: $(cat "$project/.tessaloo/processes.json" 2>&1)"
wait_for 20 in_column "Runs in the Linux pack, which is not set up" >/dev/null ||
  fail "the added Redis has no row waiting for the pack: $(cat "$(view_dump)")"
wait_for 20 view_shows "Redis needs the tessaloo Linux pack on Windows." ||
  fail "the App Manager shows no pack offer for Redis: $(cat "$(view_dump)")"
wait_for 10 view_shows "The Linux pack is only available on Windows." ||
  fail "the pack offer does not say the pack is Windows-only: $(cat "$(view_dump)")"
view_shows "Set up" && fail "the pack offer offers a set-up that cannot run here: $(cat "$(view_dump)")"
view_shows "Do it myself" && fail "the pack offer offers Do it myself where the pack cannot run: $(cat "$(view_dump)")"
import -window root "$work/offer.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/offer.png" ]] || fail "the screenshot is empty"

quit_from_menu
echo "packoffer.sh: Caching picked under + added a Redis saved in processes.json, listed as waiting for the Linux pack, and the pack offer named Redis and said the pack is only available on Windows, with no set-up offered"
