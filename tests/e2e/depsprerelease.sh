#!/usr/bin/env bash
# The Dependencies view under a virtual X server, from an empty settings
# folder, for a project on a pre-release: it declares next-lib 2.0.0-rc.1,
# and Check asks the npm registry and OSV (a local HTTPS server with
# recorded answers, reached through curl's own configuration in the test's
# home), which know the release 2.0.0. The view offers that release as a big
# update, and its first press asks before anything runs.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: depsprerelease.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "depsprerelease.sh: $program is missing" >&2; exit 1; }

name=depsprerelease.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
command -v openssl >/dev/null || fail "openssl is missing"
command -v curl >/dev/null || fail "curl is missing"
start_xvfb 402 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/registry"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "dependencies": { "next-lib": "2.0.0-rc.1" } }\n' >"$project/package.json"

# The registry and OSV: one HTTPS server answering by path, with a
# certificate for their host names that only this curl trusts.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=registry.npmjs.org" \
  -addext "subjectAltName=DNS:registry.npmjs.org,DNS:api.osv.dev" \
  -keyout "$work/registry/key.pem" -out "$work/registry/cert.pem" 2>"$work/registry/openssl.log" ||
  fail "no test certificate: $(cat "$work/registry/openssl.log")"
cat >"$work/registry/serve.py" <<'PY'
import http.server, json, ssl, sys
answers = {
    "/-/package/next-lib/dist-tags": {"latest": "2.0.0", "next": "2.0.0-rc.1"},
}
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
        results = []
        for query in asked.get("queries", []):
            results.append({})
        self.answer({"results": results} if self.path == "/v1/querybatch" else None)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[1], sys.argv[2])
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$work/registry/serve.py" "$work/registry/cert.pem" "$work/registry/key.pem" >"$work/registry/port" 2>"$work/registry/log" &
registry_pid=$!
trap 'kill $registry_pid 2>/dev/null; cleanup' EXIT
port_known() { [[ -s "$work/registry/port" ]]; }
wait_for 10 port_known || fail "the test registry did not start: $(cat "$work/registry/log")"
port=$(head -n 1 "$work/registry/port")
export CURL_HOME="$work/curl"
mkdir -p "$CURL_HOME"
printf 'connect-to = "::127.0.0.1:%s"\ncacert = "%s"\n' "$port" "$work/registry/cert.pem" >"$CURL_HOME/.curlrc"
cp "$CURL_HOME/.curlrc" "$HOME/.curlrc"
curl -s -f "https://registry.npmjs.org/-/package/next-lib/dist-tags" | grep -q '2.0.0' ||
  fail "curl does not reach the test registry"

start_program
open_project_by_load "$project"

wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 20 view_shows "Package Manager" || fail "the App Manager has no Package Manager row: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "Package Manager")
  wait_for 5 view_shows "Dependencies" && break
done
view_shows "Dependencies" || fail "the Package Manager row did not open the Dependencies view: $(cat "$(view_dump)")"
wait_for 10 view_shows "next-lib" || fail "the Dependencies view does not list next-lib: $(cat "$(view_dump)")"
wait_for 10 view_shows "Check" || fail "the Dependencies view offers no Check: $(cat "$(view_dump)")"

click_view $(view_where "Check")
wait_for 30 view_shows "Update to 2.0.0" || fail "Check did not offer the release of the pre-release: $(cat "$(view_dump)")"
view_shows "Big update" || fail "the view does not call the release a big update: $(cat "$(view_dump)")"
wait_for 10 view_shows "Outdated · 1" || fail "the Outdated filter does not count next-lib: $(cat "$(view_dump)")"
import -window root "$work/prerelease.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/prerelease.png" ]] || fail "the screenshot is empty"
# A big update asks first: one press shows the question and runs nothing.
click_view $(view_where "Update to 2.0.0")
wait_for 10 view_shows "May break: sure?" || fail "the big update did not ask first: $(cat "$(view_dump)")"
grep -q '"next-lib": "2.0.0-rc.1"' "$project/package.json" || fail "package.json changed before the answer: $(cat "$project/package.json")"

quit_from_menu
echo "depsprerelease.sh: Check offered next-lib's release 2.0.0 to its pre-release 2.0.0-rc.1 as a big update, counted it as outdated, and the first press of its Update button asked before anything ran"
