#!/usr/bin/env bash
# A project that came with its API checks and on_ready on: from an empty
# settings folder under a virtual X server, the project opens by the start
# page's Load…, and Run on its App row starts `npm run dev`, a small HTTP
# server of this script on loopback that says its port only after a moment.
# Once the port answers, the checks to the API run by themselves: checks.json
# gains their statuses (200 and 404) and the server sees those requests. The
# flow that would send to 203.0.113.5 stays not run: flows.json keeps no run
# of it, and nothing of it reached the server either.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: checksready.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "checksready.sh: $program is missing" >&2; exit 1; }

name=checksready.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/project.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v npm >/dev/null || fail "npm is missing"
python=/usr/bin/python3
[[ -x $python ]] || python=$(command -v python3) || fail "python3 is missing"
start_xvfb 291 360 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

project="$work/shop"
mkdir -p "$project/.tessaloo"
# The API: a port the system picks, said a second after the start, each
# request's line written to requests.log.
cat >"$project/server.py" <<'PY'
import http.server, sys, time

class Api(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open("requests.log", "a") as log:
            log.write(self.requestline + "\n")
        found = self.path == "/health"
        body = b'{"ok": true}\n' if found else b"no such page\n"
        self.send_response(200 if found else 404)
        self.send_header("Content-Type", "application/json" if found else "text/plain")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass

server = http.server.HTTPServer(("127.0.0.1", 0), Api)
time.sleep(1)
print("Listening on http://localhost:%d" % server.server_address[1], flush=True)
server.serve_forever()
PY
printf '{ "name": "shop", "scripts": { "dev": "%s server.py" } }\n' "$python" >"$project/package.json"
cat >"$project/.tessaloo/checks.json" <<'JSON'
{
  "on_ready": true,
  "checks": [
    { "method": "GET", "url": "/health" },
    { "method": "GET", "url": "/missing" }
  ]
}
JSON
cat >"$project/.tessaloo/flows.json" <<'JSON'
{
  "flows": [
    { "name": "pay", "steps": [ { "method": "POST", "url": "http://203.0.113.5/pay", "body": "{}" } ] }
  ]
}
JSON
flows_before=$(cat "$project/.tessaloo/flows.json")

export TESSALOO_DIR="$work/settings" TESSALOO_VIEW_DUMP="$work/views.txt"
mkdir -p "$TESSALOO_DIR"
start_program
open_project_by_load "$project"
listed() { view_shows "App" && view_shows "Run"; }
wait_for 20 listed || fail "the project page does not list the App: $(cat "$(view_dump)")"
click_view $(view_where "Run")
wait_for 20 view_shows "Running" || fail "Run did not show Running: $(cat "$(view_dump)")"

statuses() {
  grep -q '"status": 200' "$project/.tessaloo/checks.json" && grep -q '"status": 404' "$project/.tessaloo/checks.json"
}
wait_for 30 statuses || fail "checks.json did not gain the checks' statuses: $(cat "$project/.tessaloo/checks.json")"
grep -q '"reason": "OK"' "$project/.tessaloo/checks.json" || fail "the passing check has no reason: $(cat "$project/.tessaloo/checks.json")"
grep -q '"on_ready": true' "$project/.tessaloo/checks.json" || fail "checks.json lost on_ready"
grep -q '^GET /health ' "$project/requests.log" || fail "the server saw no GET /health: $(cat "$project/requests.log")"
grep -q '^GET /missing ' "$project/requests.log" || fail "the server saw no GET /missing"
grep -q 'pay' "$project/requests.log" && fail "the flow to 203.0.113.5 reached the server"
[[ "$(cat "$project/.tessaloo/flows.json")" == "$flows_before" ]] ||
  fail "flows.json changed though its flow sends off this machine: $(cat "$project/.tessaloo/flows.json")"
quit_from_menu

echo "checksready.sh: with on_ready on, Run on the App row ran the API's checks once its port answered, wrote their statuses into checks.json, and left the flow to 203.0.113.5 not run"
