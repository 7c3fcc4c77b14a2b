#!/usr/bin/env bash
# The API bench from an empty settings folder under a virtual X server: the
# project opens by the start page's Load…, its code declares GET and POST
# /api/users, GET, PATCH and DELETE /api/users/:id, POST /auth/login and
# GET /api/orders (read by the project scan), and its App runs `npm run dev`,
# a small HTTP server of this script on loopback. A click on the App
# Manager's API header opens the bench, whose map shows the routes as nodes.
# The node's "Open the request" opens the request panel; its Start and send
# starts the API and shows the answer's "200 OK". Accepting the suggested
# flow writes it into flows.json, and Run all runs it and the checks: the
# flow passes against the API, the check of /api/orders, answered 404, shows
# failing on its node and in the header. Esc first clears the selection (the
# request panel goes), then closes the bench. Then, from another empty
# settings folder, a project whose API prints no port at all ("listening"
# on a port the system picks): its Start and send still answers 200 OK, and
# its App row shows Ready. Last, from a third empty settings folder, a
# project of four /api/items routes and GET /health: on the map's default
# layout no card covers another, as the screenshot shows.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: apibench.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "apibench.sh: $program is missing" >&2; exit 1; }

name=apibench.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/project.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v npm >/dev/null || fail "npm is missing"
command -v import >/dev/null || fail "ImageMagick's import is missing"
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3) || fail "python3 is missing"
start_xvfb 371 440 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

project="$work/shop"
mkdir -p "$project"
# The routes as the code declares them.
cat >"$project/routes.js" <<'JS'
const express = require("express");
const app = express();
app.get("/api/users", (req, res) => res.json([]));
app.post("/api/users", (req, res) => res.status(201).json({ id: 7 }));
app.get("/api/users/:id", (req, res) => res.json({ id: req.params.id }));
app.patch("/api/users/:id", (req, res) => res.json({ id: req.params.id }));
app.delete("/api/users/:id", (req, res) => res.status(204).end());
app.post("/auth/login", (req, res) => res.json({ token: "t0k3n" }));
app.get("/api/orders", (req, res) => res.status(404).end());
module.exports = app;
JS
# The API those routes describe: a port the system picks, each request's
# line and Authorization header written to requests.log.
cat >"$project/server.py" <<'PY'
import http.server, json, re

class Api(http.server.BaseHTTPRequestHandler):
    def answer(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        with open("requests.log", "a") as log:
            log.write("%s %s\n" % (self.requestline, self.headers.get("Authorization", "-")))
        path, m = self.path.split("?")[0], self.command
        status, body = 404, {"error": "no such route"}
        if path == "/auth/login" and m == "POST":
            status, body = 200, {"token": "t0k3n"}
        elif path == "/api/users" and m == "GET":
            status, body = 200, [{"id": 7}]
        elif path == "/api/users" and m == "POST":
            status, body = 201, {"id": 7}
        elif re.fullmatch(r"/api/users/7", path) and m in ("GET", "PATCH", "DELETE"):
            status, body = 200, {"id": 7}
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    do_GET = do_POST = do_PATCH = do_DELETE = answer
    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Api)
print("Listening on http://localhost:%d" % server.server_address[1], flush=True)
server.serve_forever()
PY
printf '{ "name": "shop", "scripts": { "dev": "%s server.py" }, "dependencies": { "express": "^4.19.0" } }\n' \
  "$python" >"$project/package.json"
printf 'API_EMAIL=ada@example.com\nAPI_PASSWORD=correct horse\n' >"$project/.env"

export TESSALOO_DIR="$work/settings" TESSALOO_VIEW_DUMP="$work/views.txt"
mkdir -p "$TESSALOO_DIR"
start_program
open_project_by_load "$project"

# The App Manager lists the API once the scan has read the routes.
endpoints=7
bench_open() { grep -q " $endpoints endpoints\? · " "$(view_dump)" 2>/dev/null; }
open_bench() {
  wait_for 30 view_shows "API" || fail "the App Manager shows no API: $(cat "$(view_dump)")"
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "API")
    wait_for 5 bench_open && break
  done
  bench_open || fail "a click on the API header did not open the bench: $(cat "$(view_dump)")"
}
open_bench
for path in /api/users /api/users/:id /auth/login /api/orders; do
  view_shows "$path" || fail "the route list shows no $path: $(cat "$(view_dump)")"
done
# The users column stands taller than the window at the first zoom: the
# wheel over the bare canvas between the second and third columns zooms
# out, a notch at a time, until every node shows its body.
all_nodes() { (( $(grep -c " Not run\$" "$(view_dump)") == 7 )); }
for notch in 1 2 3 4; do
  all_nodes && break
  # As click_view: the pointer's move reaches the window before the wheel.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + 905)) $((Y + 400))
  sleep 0.2
  xdotool click 5
  wait_for 5 all_nodes
done
nodes=$(grep -c " Not run\$" "$(view_dump)")
(( nodes == 7 )) || fail "the map shows $nodes of its 7 nodes: $(cat "$(view_dump)")"
view_shows "users: create, read, update, dele…" || fail "the bench suggests no users flow: $(cat "$(view_dump)")"
import -window root "$work/bench.png" 2>/dev/null || fail "no screenshot of the bench"
colours=$(convert "$work/bench.png" -format '%k' info: 2>/dev/null)
(( colours > 50 )) || fail "the screenshot of the bench is nearly blank ($colours colours)"

# A node's "Open the request", then the URL /api/users typed and Start and
# send: the API starts and the answer's status shows.
# start_and_send NODE_PATH_LENGTH: the node's path, as long as given, goes key
# by key from the end of the URL field.
open_glyph=$'\xee\x87\xb9'
start_and_send() {
  wait_for 5 view_shows "$open_glyph" || fail "the nodes have no Open the request button: $(cat "$(view_dump)")"
  click_view $(view_where "$open_glyph")
  wait_for 5 view_shows "Start and send" || fail "the request panel did not open: $(cat "$(view_dump)")"
  # The URL field lies between the method select and the send button of that row.
  read -r send_x send_y <<<"$(view_where "Start and send")"
  method_x=$(awk -v y="$send_y" '$2 == y && $3 == "GET" { print $1; exit }' "$(view_dump)")
  [[ -n "$method_x" ]] || fail "the request panel has no method select beside Send: $(cat "$(view_dump)")"
  click_view $(((method_x + send_x) / 2)) "$send_y"
  xdotool key --window "$window" --delay 40 End $(printf 'BackSpace %.0s' $(seq "$1"))
  xdotool type --window "$window" --delay 30 "/api/users"
  click_view "$send_x" "$send_y"
  wait_for 30 view_shows "200 OK" || fail "the sent request's answer shows no 200 OK: $(cat "$(view_dump)")"
}
# The node's path here is /api/orders.
start_and_send 11
grep -q '^GET /api/users ' "$project/requests.log" || fail "the API saw no GET /api/users: $(cat "$project/requests.log")"

# Esc clears the selection: the request panel goes, the bench stays.
panel_gone() { ! view_shows "Make a check"; }
xdotool key --window "$window" Escape
wait_for 5 panel_gone || fail "Esc did not close the request panel: $(cat "$(view_dump)")"
bench_open || fail "the first Esc closed the bench too"

# Accept the suggested flow: flows.json gains it.
click_view $(view_where "Accept")
accepted() { grep -q '"users: create, read, update, delete"' "$project/.tessaloo/flows.json" 2>/dev/null; }
wait_for 10 accepted || fail "flows.json did not gain the accepted flow: $(cat "$project/.tessaloo/flows.json" 2>&1)"
grep -q '"crud:users"' "$project/.tessaloo/flows.json" || fail "flows.json does not record the decided suggestion"

# Run all: the flow passes against the API and the 404 check fails.
wait_for 10 view_shows "Run all" || fail "the header offers no Run all: $(cat "$(view_dump)")"
click_view $(view_where "Run all")
ran() { grep -q '"last"' "$project/.tessaloo/flows.json" 2>/dev/null && grep -q '"status": 404' "$project/.tessaloo/checks.json" 2>/dev/null; }
wait_for 30 ran || fail "the run left no results: $(cat "$project/.tessaloo/flows.json") $(cat "$project/.tessaloo/checks.json" 2>&1)"
grep -q '"failed"' "$project/.tessaloo/flows.json" && fail "the accepted flow failed: $(cat "$project/.tessaloo/flows.json")"
grep -q '^DELETE /api/users/7 HTTP/1.1 Bearer t0k3n$' "$project/requests.log" ||
  fail "the flow's last step did not reach the API with the token: $(cat "$project/requests.log")"
failing() { grep -q " 404 · [0-9]* ms\$" "$(view_dump)"; }
wait_for 10 failing || fail "no node shows the 404 answer: $(cat "$(view_dump)")"
grep -q "checks: 1 of 2 passing" "$(view_dump)" || fail "the header does not count the 404 check failing: $(grep checks: "$(view_dump)")"
grep -q "flows: 1 of 1 passing" "$(view_dump)" || fail "the header does not count the flow passing: $(grep flows: "$(view_dump)")"
grep -q " 201 · [0-9]* ms\$" "$(view_dump)" || fail "the flow's create step shows no 201 on its node: $(cat "$(view_dump)")"
grep -q -- "correct horse" "$(view_dump)" && fail "an env value shows in the window"

# A second Esc closes the bench.
bench_gone() { ! bench_open; }
xdotool key --window "$window" Escape
wait_for 5 bench_gone || fail "the second Esc did not close the bench: $(cat "$(view_dump)")"
quit_from_menu

# An API that never says its port: it listens on one the system picks and
# prints only that it listens. Its processes' own socket tells the port.
quiet="$work/quiet"
mkdir -p "$quiet"
printf 'const app = require("express")();\napp.get("/api/users", (req, res) => res.json([]));\n' >"$quiet/routes.js"
cat >"$quiet/server.py" <<'PY'
import http.server, json

class Api(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open("requests.log", "a") as log:
            log.write("%s\n" % self.requestline)
        data = json.dumps([{"id": 7}]).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Api)
print("listening", flush=True)
server.serve_forever()
PY
printf '{ "name": "quiet", "scripts": { "dev": "%s server.py" }, "dependencies": { "express": "^4.19.0" } }\n' \
  "$python" >"$quiet/package.json"
export TESSALOO_DIR="$work/settings-quiet"
mkdir -p "$TESSALOO_DIR"
start_program
open_project_by_load "$quiet"
endpoints=1
open_bench
# The node's path here is /api/users itself.
start_and_send 10
grep -q '^GET /api/users ' "$quiet/requests.log" || fail "the quiet API saw no GET /api/users: $(cat "$quiet/requests.log")"
xdotool key --window "$window" Escape
wait_for 5 panel_gone || fail "Esc did not close the request panel: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
wait_for 5 bench_gone || fail "the second Esc did not close the bench: $(cat "$(view_dump)")"
wait_for 10 view_shows "Ready" || fail "the App row of the quiet API does not show Ready: $(cat "$(view_dump)")"
quit_from_menu

# A resource of four routes and one route alone: on the map's default
# layout the cards stand apart. Each card's status line ("Not run") tells
# where it is; on the screenshot, a vertical line through the left margin
# of a column's cards crosses the map's bare canvas between each card and
# the next, where covering cards would leave no canvas at all.
items="$work/items"
mkdir -p "$items"
cat >"$items/routes.js" <<'JS'
const app = require("express")();
app.get("/api/items", (req, res) => res.json([]));
app.post("/api/items", (req, res) => res.status(201).json({ id: 1 }));
app.get("/api/items/:id", (req, res) => res.json({ id: req.params.id }));
app.delete("/api/items/:id", (req, res) => res.status(204).end());
app.get("/health", (req, res) => res.send("ok"));
JS
cp "$quiet/server.py" "$items/server.py"
printf '{ "name": "items", "scripts": { "dev": "%s server.py" }, "dependencies": { "express": "^4.19.0" } }\n' \
  "$python" >"$items/package.json"
export TESSALOO_DIR="$work/settings-items"
mkdir -p "$TESSALOO_DIR"
start_program
open_project_by_load "$items"
endpoints=5
open_bench
five_cards() { (( $(grep -c " Not run\$" "$(view_dump)") == 5 )); }
wait_for 10 five_cards || fail "the map shows no five cards: $(cat "$(view_dump)")"
import -window "$window" "$work/items.png" 2>/dev/null || fail "no screenshot of the items map"
# The method badge leads each card's status line; the line runs between the
# cards' left edge and their badges. The bare canvas is the commonest colour
# of that line at the foot of the window, below the cards. Each status line
# as "column x y", the column's leftmost status x, top to bottom.
cards=$(awk '/ Not run$/ && $1 > 342 { print $1, $2 }' "$(view_dump)" | sort -n -k1,1 |
  awk '$1 - last > 40 { column++; left = $1 } { last = $1; print column, left, $2 }' | sort -n -k1,1 -k3,3)
(( $(wc -l <<<"$cards") == 5 )) || fail "the map shows $(wc -l <<<"$cards") of its 5 status lines: $(cat "$(view_dump)")"
pixels() {  # pixels X TOP BOTTOM: the colour of each pixel of that stretch of the line
  convert "$work/items.png" -crop "1x$(($3 - $2))+$1+$2" +repage txt:- 2>/dev/null | awk 'NR > 1 { print $3 }'
}
eval "$(xdotool getwindowgeometry --shell "$window")"
previous_column=0 previous_y=0
while read -r column left y; do
  line=$((left - 88))
  if (( column != previous_column )); then
    canvas=$(pixels "$line" $((HEIGHT - 90)) $((HEIGHT - 10)) | sort | uniq -c | sort -rn | awk 'NR == 1 { print $2 }')
  else
    bare=$(pixels "$line" "$previous_y" "$y" | grep -c -x -- "$canvas")
    (( bare >= 8 )) ||
      fail "the card of the status line at $y covers the one at $previous_y (x $left): no bare canvas ($canvas) between them on $work/items.png"
  fi
  previous_column=$column previous_y=$y
done <<<"$cards"
(( previous_column == 2 )) || fail "the map lays its cards out in $previous_column columns, not 2 (items, health): $cards"
quit_from_menu

echo "apibench.sh: the API header opened the bench with the routes as nodes, a sent request showed 200 OK, the accepted flow ran and passed, and the 404 check showed failing; an API that printed no port answered Send and turned Ready; the cards of a resource stood apart"
