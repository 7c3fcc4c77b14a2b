#!/usr/bin/env bash
# Ports in the App Manager under a virtual X server, from an empty settings
# folder: a project whose dev script serves Vite on 5173, whose compose file
# publishes a cache on that same port and whose .env names the user's own
# Postgres on 5999 opens from the start page; before anything runs, the
# service's row shows the port the project scan expects, flagged as also
# wanted by the compose service, and the user's own Postgres row shows the
# port of its URL.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: ports.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "ports.sh: $program is missing" >&2; exit 1; }

name=ports.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 433 499 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS XDG_DATA_HOME
printf '{ "name": "shop", "scripts": { "dev": "vite --port 5173" }, "devDependencies": { "vite": "^5" }, "dependencies": { "pg": "^8" } }\n' \
  >"$project/package.json"
printf 'services:\n  cache:\n    image: redis:7\n    ports:\n      - "5173:6379"\n' >"$project/compose.yaml"
printf 'DATABASE_URL=postgres://me:pw@127.0.0.1:5999/shop\n' >"$project/.env"

clash=$'\xee\x86\x93'  # U+E193
# The y of the dump's line whose text is exactly TEXT.
line_y() {
  awk -v t="$1" '{ s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if ($1 != "cut" && s == t) { print $2; exit } }' "$(view_dump)"
}
flagged() {
  local y glyph_y
  y=$(line_y ":5173")
  glyph_y=$(line_y "$clash")
  [[ -n "$y" && -n "$glyph_y" ]] && (( (y - glyph_y) * (y - glyph_y) <= 36 ))
}

start_program
open_project_by_load "$project"
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 30 view_shows ":5173" || fail "the idle service shows no port the scan expects: $(cat "$(view_dump)")"
view_shows "Run" || fail "the service's row offers no Run: $(cat "$(view_dump)")"
wait_for 20 flagged || fail "the port the compose service publishes too is not flagged: $(cat "$(view_dump)")"
wait_for 20 view_shows ":5999" || fail "the user's own Postgres row shows no port: $(cat "$(view_dump)")"
import -window root "$work/ports.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "ports.sh: the idle service showed the port the scan expects, flagged as wanted by the compose service too, and the user's own Postgres its URL's port"
