#!/usr/bin/env bash
# The Dependencies view under a virtual X server, from an empty settings
# folder: a project declaring left-pad 1.2.0 opens from the start page, the
# App Manager's Package Manager row opens the view, and Check asks the npm
# registry and OSV (a local HTTPS server with recorded answers, reached
# through curl's own configuration in the test's home) and shows left-pad's
# newest version, its advisory and the update that fixes it; the result is
# kept in the project's .tessaloo/deps-check.json; the Vulnerable filter
# keeps left-pad listed; Install runs the scan's install command; Update runs npm (a stand-in) in the project and
# Undo puts package.json back and installs again. The list's Stack button
# opens the Stack card, whose Dependencies button shows the list again.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: deps.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "deps.sh: $program is missing" >&2; exit 1; }

name=deps.sh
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

printf '{ "name": "shop", "dependencies": { "left-pad": "1.2.0" } }\n' >"$project/package.json"

# The registry and OSV: one HTTPS server answering by path, with a
# certificate for their host names that only this curl trusts.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj "/CN=registry.npmjs.org" \
  -addext "subjectAltName=DNS:registry.npmjs.org,DNS:api.osv.dev" \
  -keyout "$work/registry/key.pem" -out "$work/registry/cert.pem" 2>"$work/registry/openssl.log" ||
  fail "no test certificate: $(cat "$work/registry/openssl.log")"
cat >"$work/registry/serve.py" <<'PY'
import http.server, json, ssl, sys
answers = {
    "/-/package/left-pad/dist-tags": {"latest": "1.3.0", "next": "2.0.0-beta.1"},
    "/v1/vulns/GHSA-2p57-rm9w-gvfp": {
        "id": "GHSA-2p57-rm9w-gvfp",
        "summary": "Prototype pollution in left-pad",
        "database_specific": {"severity": "HIGH"},
        "affected": [{"package": {"ecosystem": "npm", "name": "left-pad"},
                      "ranges": [{"type": "SEMVER", "events": [{"introduced": "0"}, {"fixed": "1.2.5"}]}]}],
    },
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
            hit = query.get("package", {}).get("name") == "left-pad" and query.get("version") == "1.2.0"
            results.append({"vulns": [{"id": "GHSA-2p57-rm9w-gvfp"}]} if hit else {})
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
curl -s -f "https://registry.npmjs.org/-/package/left-pad/dist-tags" | grep -q '1.3.0' ||
  fail "curl does not reach the test registry"

# npm itself is a stand-in that records how it was called and moves left-pad
# to the version it is asked for.
mkdir -p "$work/bin"
cat >"$work/bin/npm" <<SH
#!/bin/sh
printf 'npm %s in %s\n' "\$*" "\$(pwd)" >>"$work/npm-calls"
case "\$2" in
  left-pad@*) sed -i "s/\"left-pad\": \"[^\"]*\"/\"left-pad\": \"\${2#left-pad@}\"/" package.json ;;
esac
echo "added 1 package"
SH
chmod +x "$work/bin/npm"
export PATH="$work/bin:$PATH"
manifest_before=$(cat "$project/package.json")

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
wait_for 10 view_shows "left-pad" || fail "the Dependencies view does not list left-pad: $(cat "$(view_dump)")"
wait_for 10 view_shows "Check" || fail "the Dependencies view offers no Check: $(cat "$(view_dump)")"

# The scan found no node_modules: the view says what Install runs, and Install runs it.
install_text="No node_modules yet. Install runs npm install in the project's folder."
wait_for 20 view_shows "$install_text" || fail "the view does not say what Install runs: $(cat "$(view_dump)")"
click_view $(view_where "Install")
installed_once() { [[ $(grep -cx "npm install in $project" "$work/npm-calls" 2>/dev/null) == 1 ]]; }
wait_for 20 installed_once || fail "Install did not run npm install in the project: $(cat "$work/npm-calls" 2>&1)"
wait_for 20 view_shows "The dependencies" || fail "the install job shows no log: $(cat "$(view_dump)")"

click_view $(view_where "Check")
wait_for 30 view_shows "1.3.0" || fail "Check did not show left-pad's newest version: $(cat "$(view_dump)")"
wait_for 10 view_shows "GHSA-2p57-rm9w-gvfp" || fail "Check did not show left-pad's advisory: $(cat "$(view_dump)")"
view_shows "Serious risk · 1 known issue" || fail "the advisory is not shown as a serious risk: $(cat "$(view_dump)")"
view_shows "Update to 1.2.5" || fail "the view does not offer the fixing update: $(cat "$(view_dump)")"
view_shows "New features" || fail "the view does not say what the newest version changes: $(cat "$(view_dump)")"
wait_for 10 view_shows "Vulnerable · 1" || fail "the Vulnerable filter does not count left-pad: $(cat "$(view_dump)")"
click_view $(view_where "Vulnerable · 1")
wait_for 10 view_shows "left-pad" || fail "the Vulnerable filter does not list left-pad: $(cat "$(view_dump)")"
import -window root "$work/deps.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/deps.png" ]] || fail "the screenshot is empty"

saved_check() {
  python3 - "$project/.tessaloo/deps-check.json" <<'PY'
import json, sys
try:
    doc = json.load(open(sys.argv[1]))
except Exception:
    sys.exit(1)
found = doc.get("found", [])
ok = (doc.get("osv") is True and doc.get("failed") == 0 and len(found) == 1
      and found[0].get("latest") == "1.3.0" and found[0]["vulns"][0]["fixed"] == "1.2.5")
sys.exit(0 if ok else 1)
PY
}
wait_for 10 saved_check || fail "deps-check.json does not hold the check: $(cat "$project/.tessaloo/deps-check.json" 2>&1)"

# Update runs npm in the project; Undo puts package.json back and installs again.
click_view $(view_where "Update to 1.2.5")
wait_for 20 view_shows "Updating left-pad to 1.2.5" || fail "Update started no job: $(cat "$(view_dump)")"
wait_for 20 view_shows "Done" || fail "the update's log does not end Done: $(cat "$(view_dump)")"
grep -q '"left-pad": "1.2.5"' "$project/package.json" || fail "npm did not move left-pad: $(cat "$project/package.json")"
grep -qx "npm install left-pad@1.2.5 --save-exact in $project" "$work/npm-calls" || fail "npm was not called as expected: $(cat "$work/npm-calls")"
# Now at 1.2.5 it has no known issue any more: the Vulnerable filter is empty and All lists it.
wait_for 20 view_shows "Vulnerable · 0" || fail "the updated package still counts as vulnerable: $(cat "$(view_dump)")"
click_view $(view_where "All · 1")
wait_for 20 view_shows "Undo" || fail "the updated package offers no Undo: $(cat "$(view_dump)")"
click_view $(view_where "Undo")
wait_for 20 view_shows "Rolling left-pad back to 1.2.0" || fail "Undo started no job: $(cat "$(view_dump)")"
manifest_back() { [[ "$(cat "$project/package.json")" == "$manifest_before" ]]; }
wait_for 20 manifest_back || fail "Undo did not put package.json back: $(cat "$project/package.json")"
npm_installed() { [[ $(grep -cx "npm install in $project" "$work/npm-calls") == 2 ]]; }
wait_for 20 npm_installed || fail "Undo did not install again: $(cat "$work/npm-calls")"
import -window root "$work/undo.png" 2>/dev/null || fail "no screenshot could be taken"

# The list's Stack button gives way to the Stack card; Escape closes it. From the
# page, the resources card's Stack button opens the Stack card again, whose
# Dependencies button shows the list in its card, with what the check found in
# its subtitle, and the list's Stack button goes back.
last_where() { grep -- " $1\$" "$(view_dump)" 2>/dev/null | tail -n 1 | cut -d ' ' -f 1,2; }
stack_open() { view_shows "What the app is, and what it is built on, read from its manifests."; }
list_open() { view_shows "What changes"; }
list_closed() { ! list_open; }
stack_closed() { ! stack_open; }
# A click the window missed is given again, up to three times.
click_until() {  # text, check
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(last_where "$1")
    wait_for 5 "$2" && return 0
  done
  return 1
}
click_until "Stack" stack_open || fail "the list's Stack button did not open the Stack card: $(cat "$(view_dump)")"
wait_for 10 list_closed || fail "the list stayed open under the Stack card: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
wait_for 10 stack_closed || fail "Escape did not close the Stack card: $(cat "$(view_dump)")"
for try in 1 2 3; do
  click_view $(view_where "Stack")
  wait_for 5 stack_open && break
done
stack_open || fail "the resources card's Stack button did not open the Stack card: $(cat "$(view_dump)")"
wait_for 10 view_shows "Dependencies" || fail "the Stack card has no Dependencies button: $(cat "$(view_dump)")"
click_until "Dependencies" list_open || fail "the Stack card's Dependencies button did not show the list: $(cat "$(view_dump)")"
wait_for 10 stack_closed || fail "the Stack card stayed open under the list: $(cat "$(view_dump)")"
view_shows "left-pad" || fail "the Dependencies card does not list left-pad: $(cat "$(view_dump)")"
checked_subtitle() { grep -qE " 1 declared: 1 npm\. Checked [^:]+: 1 outdated · 1 vulnerable\$" "$(view_dump)"; }
wait_for 10 checked_subtitle || fail "the Dependencies card does not sum up the check: $(cat "$(view_dump)")"
view_shows "All · 1" || fail "the Dependencies card shows no filters: $(cat "$(view_dump)")"
import -window root "$work/stack-deps.png" 2>/dev/null || fail "no screenshot could be taken"
click_until "Stack" stack_open || fail "the Dependencies card's Stack button did not go back: $(cat "$(view_dump)")"

quit_from_menu
echo "deps.sh: the Package Manager row opened the Dependencies view, Check showed left-pad's newest 1.3.0, its serious advisory GHSA-2p57-rm9w-gvfp and the update to 1.2.5 that fixes it, the Vulnerable filter listed it, deps-check.json kept the result, Install, Update and Undo ran npm, and Undo put package.json back; the Stack card's Dependencies button showed the list with the check's summary, and its Stack button went back"
