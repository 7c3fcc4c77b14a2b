#!/usr/bin/env bash
# A project with an Express app opens from the start page, from an empty
# settings folder, under a virtual X server, and the project scan runs by
# itself: with Eco Mode switched on its findings reach the project brief, and
# scan.json (the app's
# framework and its API route). A second app with its own manifest, added
# while the project is open, has the folder watch ask for the scan again,
# and the brief then holds the new app's route too.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: scan.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "scan.sh: $program is missing" >&2; exit 1; }

name=scan.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project/src"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "dependencies": { "express": "4.19.2" } }\n' >"$project/package.json"
printf 'const express = require("express");\nconst app = express();\napp.get("/health", (req, res) => res.send("ok"));\n' \
  >"$project/src/server.js"

start_program
open_project_by_load "$project"
switch_eco_on "$project"

brief="$project/.tessaloo/brief.md"
scanned() { grep -qF "Express" "$brief" 2>/dev/null && grep -qF "GET /health" "$brief"; }
wait_for 30 scanned || fail "the brief does not hold the scan's findings: $(cat "$brief" 2>/dev/null)"
grep -qF "## API routes (1)" "$brief" || fail "the brief does not count one route: $(cat "$brief")"
grep -qF '"/health"' "$project/.tessaloo/scan.json" || fail "scan.json does not hold the route: $(cat "$project/.tessaloo/scan.json")"
import -window root "$work/opened.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/opened.png" ]] || fail "the screenshot is empty"

# A new manifest is a change the scan cares for: once the folder settles
# the watch asks for the scan again, and its routes come with it.
mkdir -p "$project/api"
printf 'const express = require("express");\nconst api = express();\napi.post("/orders", (req, res) => res.send("ok"));\n' \
  >"$project/api/index.js"
printf '{ "name": "api", "dependencies": { "express": "4.19.2" } }\n' >"$project/api/package.json"
rescanned() { grep -qF "## API routes (2)" "$brief" 2>/dev/null && grep -qF "POST /orders" "$brief"; }
wait_for 30 rescanned || fail "the scan did not run again after a new app came: $(cat "$brief")"

quit_from_menu
echo "scan.sh: the opened project was scanned by itself (its Express app and route in the brief and scan.json), and a new app's manifest had the scan run again with its route"
