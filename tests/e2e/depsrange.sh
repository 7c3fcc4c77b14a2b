#!/usr/bin/env bash
# A range in the Dependencies view under a virtual X server, from an empty
# settings folder: a project declaring left-pad "<2" opens from the start
# page and the App Manager's Package Manager row opens the view, which shows
# the range itself as the current version; Check asks the npm registry (a
# local HTTPS server with recorded answers) for the latest version and the
# list of published ones, and the view then shows 1.9.9, the newest version
# the range allows, as the current one, the newest 2.1.0 as a big update,
# and asks OSV about 1.9.9, never 2.0.0. $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: depsrange.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "depsrange.sh: $program is missing" >&2; exit 1; }

name=depsrange.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
command -v openssl >/dev/null || fail "openssl is missing"
command -v curl >/dev/null || fail "curl is missing"
start_xvfb 403 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/registry"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "dependencies": { "left-pad": "<2" } }\n' >"$project/package.json"

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=registry.npmjs.org" \
  -addext "subjectAltName=DNS:registry.npmjs.org,DNS:api.osv.dev" \
  -keyout "$work/registry/key.pem" -out "$work/registry/cert.pem" 2>"$work/registry/openssl.log" ||
  fail "no test certificate: $(cat "$work/registry/openssl.log")"
cat >"$work/registry/serve.py" <<'PY'
import http.server, json, ssl, sys
answers = {
    "/-/package/left-pad/dist-tags": {"latest": "2.1.0"},
    "/left-pad": {"name": "left-pad", "dist-tags": {"latest": "2.1.0"},
                  "versions": {"1.2.0": {}, "1.9.9": {}, "2.0.0-rc.1": {}, "2.0.0": {}, "2.1.0": {}}},
}
asked_versions = open(sys.argv[3], "a")
class Handler(http.server.BaseHTTPRequestHandler):
    def answer(self, body):
        data = json.dumps(body).encode() if body is not None else b""
        self.send_response(200 if body is not None else 404)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
    def do_GET(self):
        self.answer(answers.get(self.path))
    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        asked = json.loads(self.rfile.read(length) or b"{}")
        for query in asked.get("queries", []):
            asked_versions.write(query.get("version", "") + "\n")
            asked_versions.flush()
        self.answer({"results": [{} for _ in asked.get("queries", [])]} if self.path == "/v1/querybatch" else None)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$work/registry/serve.py" "$work/registry/cert.pem" "$work/registry/key.pem" "$work/registry/osv-versions" \
  >"$work/registry/port" 2>"$work/registry/log" &
registry_pid=$!
trap 'kill $registry_pid 2>/dev/null; cleanup' EXIT
port_known() { [[ -s "$work/registry/port" ]]; }
wait_for 10 port_known || fail "the test registry did not start: $(cat "$work/registry/log")"
port=$(head -n 1 "$work/registry/port")
export CURL_HOME="$work/curl"
mkdir -p "$CURL_HOME"
printf 'connect-to = "::127.0.0.1:%s"\ncacert = "%s"\n' "$port" "$work/registry/cert.pem" >"$CURL_HOME/.curlrc"
cp "$CURL_HOME/.curlrc" "$HOME/.curlrc"
curl -s -f "https://registry.npmjs.org/-/package/left-pad/dist-tags" | grep -q '2.1.0' ||
  fail "curl does not reach the test registry"

start_program
open_project_by_load "$project"

wait_for 20 view_shows "Package Manager" || fail "the App Manager has no Package Manager row: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "Package Manager")
  wait_for 5 view_shows "Dependencies" && break
done
view_shows "Dependencies" || fail "the Package Manager row did not open the Dependencies view: $(cat "$(view_dump)")"
wait_for 10 view_shows "left-pad" || fail "the Dependencies view does not list left-pad: $(cat "$(view_dump)")"
wait_for 10 view_shows "<2" || fail "before a check the range is not shown as it stands: $(cat "$(view_dump)")"
wait_for 10 view_shows "Check" || fail "the Dependencies view offers no Check: $(cat "$(view_dump)")"

click_view $(view_where "Check")
wait_for 30 view_shows "2.1.0" || fail "Check did not show left-pad's newest version: $(cat "$(view_dump)")"
wait_for 10 view_shows "1.9.9" || fail "the current version is not the newest one the range allows: $(cat "$(view_dump)")"
view_shows "<2" && fail "the range still stands where its version should: $(cat "$(view_dump)")"
view_shows "Big update" || fail "1.9.9 to 2.1.0 is not shown as a big update: $(cat "$(view_dump)")"
import -window root "$work/depsrange.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/depsrange.png" ]] || fail "the screenshot is empty"

osv_asked() { [[ -s "$work/registry/osv-versions" ]]; }
wait_for 10 osv_asked || fail "OSV was not asked"
[[ $(cat "$work/registry/osv-versions") == "1.9.9" ]] ||
  fail "OSV was asked about another version than the range's: $(cat "$work/registry/osv-versions")"

saved_check() {
  python3 - "$project/.tessaloo/deps-check.json" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
found = doc.get("found", [])
ok = len(found) == 1 and found[0].get("latest") == "2.1.0" and found[0].get("allowed") == "1.9.9"
sys.exit(0 if ok else 1)
PY
}
wait_for 10 saved_check || fail "deps-check.json does not hold the range's version: $(cat "$project/.tessaloo/deps-check.json" 2>&1)"

quit_from_menu
echo "depsrange.sh: left-pad <2 showed its range until Check, then 1.9.9, the newest version the range allows, beside the newest 2.1.0 as a big update; OSV was asked about 1.9.9 and deps-check.json kept it"
