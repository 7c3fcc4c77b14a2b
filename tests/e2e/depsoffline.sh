#!/usr/bin/env bash
# The Dependencies view when the advisory service does not answer, under a
# virtual X server from an empty settings folder: a project declaring
# express 4.17.1, lodash 4.17.20 and left-pad 1.2.0 opens from the start page, the App
# Manager's Package Manager row opens the view, and Check gets the newest
# versions from the npm registry (a local HTTPS server reached through
# curl's own configuration) while the vulnerability service answers
# nothing usable. The sheet then says the vulnerabilities were not checked
# where their count stands, and no package looks clean; the Vulnerable
# filter lists nothing as clean either.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: depsoffline.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "depsoffline.sh: $program is missing" >&2; exit 1; }

name=depsoffline.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
command -v openssl >/dev/null || fail "openssl is missing"
command -v curl >/dev/null || fail "curl is missing"
start_xvfb 403 471 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/registry"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf '{ "name": "shop", "dependencies": { "express": "4.17.1", "lodash": "4.17.20", "left-pad": "1.2.0" } }\n' >"$project/package.json"

# The registry and OSV: one HTTPS server answering by path, with a
# certificate for their host names that only this curl trusts.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=registry.npmjs.org" \
  -addext "subjectAltName=DNS:registry.npmjs.org,DNS:api.osv.dev" \
  -keyout "$work/registry/key.pem" -out "$work/registry/cert.pem" 2>"$work/registry/openssl.log" ||
  fail "no test certificate: $(cat "$work/registry/openssl.log")"
cat >"$work/registry/serve.py" <<'PY'
import http.server, json, ssl, sys
answers = {
    "/-/package/express/dist-tags": {"latest": "4.21.2"},
    "/-/package/lodash/dist-tags": {"latest": "4.17.21"},
    "/-/package/left-pad/dist-tags": {"latest": "1.3.0"},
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
        # The vulnerability service is down: its gateway answers with a page, not JSON.
        length = int(self.headers.get("Content-Length", "0"))
        self.rfile.read(length)
        data = b"<html>Service Unavailable</html>"
        self.send_response(503)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)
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
curl -s -f "https://registry.npmjs.org/-/package/lodash/dist-tags" | grep -q '4.17.21' ||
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
wait_for 10 view_shows "lodash" || fail "the Dependencies view does not list lodash: $(cat "$(view_dump)")"
wait_for 10 view_shows "Check" || fail "the Dependencies view offers no Check: $(cat "$(view_dump)")"

click_view $(view_where "Check")
wait_for 30 view_shows "4.17.21" || fail "Check did not show lodash's newest version: $(cat "$(view_dump)")"
not_checked="Vulnerabilities not checked: the advisory service did not answer"
wait_for 10 view_shows "$not_checked" || fail "the sheet does not say the vulnerabilities were not checked: $(cat "$(view_dump)")"
view_shows "Vulnerable · not checked" || fail "the Vulnerable filter does not say it was not checked: $(cat "$(view_dump)")"
view_shows "Vulnerable · 0" && fail "the sheet counts no vulnerable package though none was checked: $(cat "$(view_dump)")"
view_shows "No known issues" && fail "a package looks clean though none was checked: $(cat "$(view_dump)")"
view_shows "Not checked" || fail "the Security column does not say it was not checked: $(cat "$(view_dump)")"
dump_has_line() { cut -d ' ' -f 3- "$(view_dump)" | grep -q -F -- "$1"; }
dump_has_line "outdated · $not_checked" || fail "the subtitle does not say the vulnerabilities were not checked: $(cat "$(view_dump)")"
import -window root "$work/offline.png" 2>/dev/null || fail "no screenshot"
click_view $(view_where "Vulnerable · not checked")
wait_for 10 view_shows "$not_checked" || fail "the Vulnerable filter lost the words: $(cat "$(view_dump)")"
view_shows "No known vulnerability in the declared versions" && fail "the Vulnerable filter says nothing is vulnerable: $(cat "$(view_dump)")"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "depsoffline.sh: with the vulnerability service down, Check showed the newest versions and the sheet said the vulnerabilities were not checked where their count stands, with no package shown clean"
