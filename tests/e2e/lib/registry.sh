# Sourced by the scripts whose set-up wizard asks whether the package
# registry answers: a stand-in registry on a free loopback port, and
# npm_config_registry pointing the program (and anything npm-like it runs)
# at it, so the journey runs with or without the network. The stand-in
# answers every request with an empty JSON object; the scripts' own
# stand-in package managers never ask it for anything.
#
# start_registry_stand_in starts it ($registry_pid), stops it with the
# script, and exports npm_config_registry.
start_registry_stand_in() {
  mkdir -p "$work/registry"
  cat >"$work/registry/serve.py" <<'PY'
import http.server
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", "2")
        self.end_headers()
        self.wfile.write(b"{}")
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
  /usr/bin/python3 "$work/registry/serve.py" >"$work/registry/port" 2>"$work/registry/log" &
  registry_pid=$!
  trap 'kill $registry_pid 2>/dev/null; cleanup' EXIT
  registry_port_known() { [[ -s "$work/registry/port" ]]; }
  wait_for 10 registry_port_known || fail "the stand-in registry did not start: $(cat "$work/registry/log")"
  export npm_config_registry="http://127.0.0.1:$(head -n 1 "$work/registry/port")/"
  unset NPM_CONFIG_REGISTRY
}
