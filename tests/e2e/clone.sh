#!/usr/bin/env bash
# A first start under a virtual X server, from an empty settings folder:
# the start page's "Clone…" opens the clone form; the address of the test's
# own HTTPS server (python3's http.server behind ssl, a certificate made
# here by openssl, basic auth, a bare repository made readable by
# update-server-info) fills the folder name; "Clone" finds that the host
# wants a sign-in, the token typed in is used through the program's askpass
# mode, the form shows the clone under way (the server holds the objects
# back until the script lets them go), and the cloned folder opens as the
# project. The token is kept sealed, never in the clear.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: clone.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "clone.sh: $program is missing" >&2; exit 1; }

name=clone.sh
source "$(dirname "$0")/lib/run.sh"
for tool in python3 openssl git; do
  command -v "$tool" >/dev/null || { echo "clone.sh: skipped: $tool is not installed (tools/setup installs it)"; exit 77; }
done
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 171 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS GIT_ASKPASS SSH_ASKPASS

# The repository: one commit holding shop.txt, as a bare repository served as files.
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.test\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"
mkdir -p "$work/serve" "$work/made"
git -C "$work/made" init -q && printf 'sold\n' >"$work/made/shop.txt" &&
  git -C "$work/made" add shop.txt && git -C "$work/made" commit -q -m first ||
  fail "the repository could not be made"
git clone -q --bare "$work/made" "$work/serve/shop.git" && git --git-dir "$work/serve/shop.git" update-server-info ||
  fail "the bare repository could not be made"

openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -days 1 \
  -subj /CN=localhost -addext subjectAltName=DNS:localhost >"$work/openssl.log" 2>&1 ||
  fail "openssl made no certificate: $(cat "$work/openssl.log")"
export GIT_SSL_CAINFO="$work/cert.pem"

# The server answers only "git:<token>" and holds back the objects until
# the file "go" exists.
cat >"$work/server.py" <<'SERVER'
import base64, functools, http.server, os, ssl, sys, threading
root, cert, key, expected, gate, port_file = sys.argv[1:7]
want = 'Basic ' + base64.b64encode(expected.encode()).decode()
released = threading.Event()
def watch():
    import time
    while not os.path.exists(gate):
        time.sleep(0.05)
    released.set()
threading.Thread(target=watch, daemon=True).start()
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.headers.get('Authorization') != want:
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="shop"')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        if '/objects/' in self.path:
            with open(os.path.join(os.path.dirname(gate), 'asked'), 'a') as f:
                f.write(self.path + '\n')
            released.wait()
        super().do_GET()
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=root))
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + '.tmp', 'w') as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + '.tmp', port_file)
server.serve_forever()
SERVER
mkdir -p "$work/gate"
python3 "$work/server.py" "$work/serve" "$work/cert.pem" "$work/key.pem" "git:tok-9f3a" "$work/gate/go" "$work/port" \
  >"$work/server.log" 2>&1 &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; cleanup' EXIT
wait_for 20 test -s "$work/port" || fail "the HTTPS server did not start: $(cat "$work/server.log")"
address="https://localhost:$(cat "$work/port")/shop.git"

source "$(dirname "$0")/lib/program.sh"
[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
wait_for 20 view_shows "Clone…" || fail "the start page offers no Clone…: $(cat "$(view_dump)" 2>/dev/null)"

# "Clone…" opens the form (a click the window took before it was ready is given again).
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "Clone…")
  wait_for 5 view_shows "Clone a repository" && break
done
view_shows "Clone a repository" || fail "Clone… opened no form: $(cat "$(view_dump)")"
view_shows "Repository address" || fail "the form shows no address field: $(cat "$(view_dump)")"
view_shows "A new folder in $HOME" || fail "the form does not clone into the home folder: $(cat "$(view_dump)")"

# The address field has the focus: the address is typed, and the folder
# name follows it (the clone below goes to $HOME/shop).
xdotool type --delay 20 "$address"
import -window root "$work/form.png" 2>/dev/null || fail "no screenshot"
click_view $(view_where "Clone")

# The host wants a sign-in: the form asks for a token.
wait_for 20 view_shows "localhost:$(cat "$work/port") needs you to sign in" ||
  fail "the form did not ask for a sign-in: $(cat "$(view_dump)")"
[[ ! -e "$HOME/shop" ]] || fail "a refused clone left $HOME/shop"
xdotool type --delay 20 "tok-9f3a"
click_view $(view_where "Sign in and clone")

# The clone is under way while the server holds the objects back.
wait_for 20 test -s "$work/gate/asked" || fail "git did not get past the sign-in: $(cat "$(view_dump)")"
wait_for 10 view_shows "Into $HOME/shop" || fail "the form does not show the clone under way: $(cat "$(view_dump)")"
view_shows "Cancel clone" || fail "a clone under way offers no Cancel clone: $(cat "$(view_dump)")"
import -window root "$work/cloning.png" 2>/dev/null || fail "no screenshot"
touch "$work/gate/go"

# The clone opens as the project.
wait_for 30 task_page_shows || fail "the cloned folder did not open as the project: $(cat "$(view_dump)")"
view_shows "Clone a repository" && fail "the form stayed open after the clone"
[[ "$(cat "$HOME/shop/shop.txt" 2>/dev/null)" == "sold" ]] || fail "the clone holds no shop.txt"
sealed="$work/settings/git-sign-in/localhost_$(cat "$work/port").sealed"
[[ -s "$sealed" ]] || fail "the sign-in was not kept: $(ls -R "$work/settings")"
grep -q "tok-9f3a" "$sealed" && fail "the kept sign-in holds the token in the clear"
grep -rq "tok-9f3a" "$work/settings" "$HOME/shop/.git/config" "$work/app.log" && fail "the token was written in the clear"
wait_for 10 screenshot_shows_task_page "$work/task-page.png" || fail "the screenshot does not show the task page"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "clone.sh: Clone… cloned over HTTPS with a typed token, showed the clone under way and opened the clone"
