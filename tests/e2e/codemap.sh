#!/usr/bin/env bash
# The code map under a virtual X server: a repository of TypeScript and
# Python files is loaded from the start page; a click on its "code" card
# opens the map over the page, which has not been scanned; Scan builds the
# map (the corner's category rows, map.json in its second layout) and the
# board shows the cards; dragging a card writes its new place to map.json
# once, a little later; after a restart the card is where it was left.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: codemap.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "codemap.sh: $program is missing" >&2; exit 1; }

name=codemap.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

# The fixture: a small web front end in TypeScript and an API in Python,
# with enough generated helpers that a scan takes a moment.
repo="$work/demo"
mkdir -p "$repo/web/src/components" "$repo/web/src/lib" "$repo/api/models"
cat >"$repo/web/src/main.ts" <<'EOF'
import { Button } from "./components/Button";
import { fetchUsers } from "./lib/client";
export function start() { return [Button(), fetchUsers()]; }
EOF
cat >"$repo/web/src/components/Button.ts" <<'EOF'
export function Button() { return "<button>"; }
EOF
cat >"$repo/web/src/lib/client.ts" <<'EOF'
export async function fetchUsers() { return fetch("/api/users"); }
EOF
cat >"$repo/api/server.py" <<'EOF'
from models.user import User

def users():
    return [User("ada")]
EOF
cat >"$repo/api/models/user.py" <<'EOF'
class User:
    def __init__(self, name):
        self.name = name
EOF
for i in $(seq 1 500); do
  printf 'export const value%d = %d;\n' "$i" "$i" >"$repo/web/src/lib/value$i.ts"
done
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm "fixture"
map="$repo/.tessaloo/map.json"

source "$(dirname "$0")/lib/program.sh"

# 1. The "code" card opens the map over the page; nothing is scanned yet.
start_program
open_project_by_load "$repo"
wait_for view_shows "Not scanned" || fail "the code card does not say Not scanned: $(cat "$(view_dump)")"
map_open() { view_shows "No code map yet"; }
for try in 1 2 3; do
  click_view $(view_where "Not scanned")
  wait_for 5 map_open && break
done
map_open || fail "a click on the code card did not open the map: $(cat "$(view_dump)")"
view_shows "Scan codebase" || fail "the empty map offers no Scan codebase: $(cat "$(view_dump)")"
[[ ! -e "$map" ]] || fail "map.json was written before any scan"

# watch_for TEXT FILE: in the background, FILE is made once a frame showed
# TEXT; the views rewrite their dump every frame, so it is read often.
watch_for() {
  ( for _ in $(seq 3000); do
      view_shows "$1" && { touch "$2"; exit 0; }
      sleep 0.01
    done ) &
}

# 2. Scan reads the files, then the corner lists the categories.
watch_for "Reading the project's source files…" "$work/reading"
click_view $(view_where "Scan codebase")
wait_for 20 test -f "$map" || fail "the scan wrote no map.json: $(cat "$(view_dump)")"
grep -q '"version": 2' "$map" || fail "map.json is not in the second layout: $(head -c 400 "$map")"
rows() { view_shows "Code map" && view_shows "just now" && view_shows "Components" && view_shows "Logic" && view_shows "API"; }
wait_for rows || fail "the corner shows no category rows: $(cat "$(view_dump)")"
wait_for test -e "$work/reading" || fail "no frame said the files were being read"

# The corner's scan button reads them again: the corner says "Scanning…".
# It sits at the right end of the corner's header, level with "Code map".
read -r title_x title_y <<<"$(view_where "Code map")"
before=$(stat -c %.9Y "$map")
watch_for "Scanning…" "$work/scanning"
click_view 236 "$title_y"
wait_for test -e "$work/scanning" || fail "the corner's scan button did not say Scanning…: $(cat "$(view_dump)")"
# The map is written as the build comes back, before the frame that shows it.
written_again() { [[ "$(stat -c %.9Y "$map")" != "$before" ]] && ! view_shows "Scanning…" && view_shows "just now"; }
wait_for 20 written_again || fail "the second scan did not write map.json again"

# 3. The board shows the front end's cards where it is fitted (the back
# end's lie further right, out of view: the dump names what is painted), and
# the map holds both sides.
shows_cards() { view_shows "web/src/main.ts" && view_shows "web/src/components/Button.ts"; }
wait_for shows_cards || fail "the board shows no cards: $(cat "$(view_dump)")"
grep -q '"c:api/server.py"' "$map" || fail "the map holds no card of the back end: $(head -c 600 "$map")"
read -r card_x card_y <<<"$(view_where "web/src/main.ts")"
# A card is drawn where its path is: the screenshot is not the plain backdrop there.
drawn() {
  import -window root "$work/board.png" 2>/dev/null || return 1
  local spread
  spread=$(convert "$work/board.png" -crop "160x60+$((card_x - 80))+$((card_y - 40))" +repage -colorspace gray \
    -format '%[fx:standard_deviation]' info: 2>/dev/null)
  [[ -n "$spread" ]] && awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }'
}
wait_for drawn || fail "the screenshot shows no card at web/src/main.ts"

# 4. Dragging a card by its title bar moves it in map.json, in one write.
# The dump gives the middle of the card's path line as it is painted: the
# title bar is up and left of it.
place() {
  python3 -c 'import json,sys
m = json.load(open(sys.argv[1]))
for n in m["nodes"]:
    if n["key"] == "c:web/src/main.ts": print(n["x"], n["y"])' "$map"
}
old_place=$(place)
before=$(stat -c %.9Y "$map")
eval "$(xdotool getwindowgeometry --shell "$window")"
grab_x=$((X + card_x - 30)) grab_y=$((Y + card_y - 30))
# Each step waits for the frame that saw it (the views rewrite their dump
# once a frame), so that the press, the moves and the release reach the
# board in frames of their own however slowly it draws.
with_frame() {
  local seen
  seen=$(stat -c %.9Y "$(view_dump)")
  "$@"
  redrawn() { [[ "$(stat -c %.9Y "$(view_dump)")" != "$seen" ]]; }
  wait_for 5 redrawn
}
with_frame xdotool mousemove "$grab_x" "$grab_y"
with_frame xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  with_frame xdotool mousemove $((grab_x + 10 * step)) $((grab_y + 25 * step))
done
xdotool mouseup 1
moved() { [[ "$(stat -c %.9Y "$map")" != "$before" ]]; }
wait_for moved || { import -window root "$work/nodrag.png"; fail "map.json was not written after the drag (grabbed at $grab_x $grab_y)"; }
new_place=$(place)
[[ -n "$new_place" && "$new_place" != "$old_place" ]] || fail "the card's place in map.json stayed $old_place"
written=$(stat -c %.9Y "$map")
wait_for shows_cards || fail "the board lost its cards after the drag"
read -r moved_x moved_y <<<"$(view_where "web/src/main.ts")"
read -r other_x other_y <<<"$(view_where "web/src/components/Button.ts")"
(( moved_y > card_y + 60 )) || fail "the card was not drawn lower after the drag ($card_y to $moved_y)"
stop_program
[[ "$(stat -c %.9Y "$map")" == "$written" ]] || fail "map.json was written again after the drag's one write"
[[ "$(place)" == "$new_place" ]] || fail "the card's place changed at the end: $(place), not $new_place"

# 5. After a restart the map comes back with the card where it was left.
start_program demo
wait_for view_shows "Code map" || fail "the task page shows no code card after the restart: $(cat "$(view_dump)")"
map_shown() { view_shows "web/src/main.ts"; }
for try in 1 2 3; do
  click_view $(view_where "Code map")
  wait_for 5 map_shown && break
done
map_shown || fail "the code card did not open the map after the restart: $(cat "$(view_dump)")"
# The view is fitted anew, so the card is where it was left beside another one.
read -r again_x again_y <<<"$(view_where "web/src/main.ts")"
read -r beside_x beside_y <<<"$(view_where "web/src/components/Button.ts")"
# (The fit may choose a zoom a little apart from the last one: the dump is in
# painted pixels, so a few of them are allowed.)
near() { local d=$(( $1 - $2 )); (( d < 0 )) && d=$(( -d )); (( d <= 6 )); }
near $((again_x - beside_x)) $((moved_x - other_x)) && near $((again_y - beside_y)) $((moved_y - other_y)) ||
  fail "after the restart the card is at $again_x $again_y beside $beside_x $beside_y, not as before: $moved_x $moved_y beside $other_x $other_y"
[[ "$(place)" == "$new_place" ]] || fail "the restart changed the card's place: $(place)"
stop_program
echo "codemap.sh: the code card opened the map, a scan built and wrote it, a dragged card was saved once and came back after a restart"
