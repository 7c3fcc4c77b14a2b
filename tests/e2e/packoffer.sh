#!/usr/bin/env bash
# A cache server added on Linux, under a virtual X server, from an empty
# settings folder: a project opens from the start page, "Caching" picked in
# the App Manager's "+" menu opens "Add a cache server", and its Add lists a
# Redis row that runs the installed redis-server (saved in processes.json),
# with no offer of the Linux pack, which only Windows needs; the row's Run
# turns it Ready and redis-cli gets PONG from it on its port.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: packoffer.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "packoffer.sh: $program is missing" >&2; exit 1; }

name=packoffer.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
if ! command -v redis-server >/dev/null || ! command -v redis-cli >/dev/null; then
  echo "$name: skipped: redis-server and redis-cli are not installed" >&2
  exit 77
fi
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
# The dialog is drawn last: its Add is the last one shown.
click_view $(grep -E -- "^[0-9-]+ [0-9-]+ Add\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)

redis_port() {
  python3 - "$project/.tessaloo/processes.json" <<'PY'
import json, re, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
for service in doc.get("processes") or []:
    found = re.search(r"redis-server --port (\d+) --bind 127\.0\.0\.1", service.get("cmd", ""))
    if found and service.get("name") == "Redis" and not doc.get("caches"):
        print(found.group(1))
        sys.exit(0)
sys.exit(1)
PY
}
wait_for 20 redis_port >/dev/null || fail "processes.json holds no Redis row running redis-server: $(cat "$project/.tessaloo/processes.json" 2>&1)"
port=$(redis_port)
wait_for 20 in_column "Redis" >/dev/null || fail "the App Manager lists no Redis row: $(cat "$(view_dump)")"
view_shows "Redis needs the tessaloo Linux pack on Windows." && fail "adding Redis asked for the Linux pack: $(cat "$(view_dump)")"
in_column "Runs in the Linux pack, which is not set up" >/dev/null && fail "the Redis row waits for the pack: $(cat "$(view_dump)")"

# The Run on the Redis row's line starts it; it turns Ready once it answers.
redis_run() {
  local y
  y=$(in_column "Redis" | cut -d ' ' -f 2)
  [[ -n "$y" ]] || return 1
  awk -v y="$y" '{ s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if (s == "Run" && ($2 - y) * ($2 - y) <= 400) { print $1 " " $2; found = 1; exit } }
    END { exit !found }' "$(view_dump)"
}
wait_for 10 redis_run >/dev/null || fail "the Redis row offers no Run: $(cat "$(view_dump)")"
click_view $(redis_run)
wait_for 30 view_shows "Ready" || fail "the Redis row did not turn Ready: $(cat "$(view_dump)")"
pong() { [[ "$(redis-cli -h 127.0.0.1 -p "$port" ping 2>/dev/null)" == PONG ]]; }
wait_for 10 pong || fail "redis-cli got no PONG on port $port"
import -window root "$work/redis.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/redis.png" ]] || fail "the screenshot is empty"

quit_from_menu
ended() { ! pong; }
wait_for 20 ended || fail "the Redis server outlived the program"
echo "packoffer.sh: Caching picked under + added a Redis row that runs the installed redis-server, saved in processes.json, with no Linux pack asked for; its Run turned it Ready and redis-cli got PONG"
