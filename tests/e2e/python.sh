#!/usr/bin/env bash
# A Python service on a PATH that has only python3 (as a stock Debian
# has), from an empty settings folder, under a virtual X server: the project
# page lists the App its app.py runs, Run starts it (the row turns Ready
# once it listens), and its log names the command it ran: python3 app.py.
# Then a kept command that names python (typed in that dialog, as a project
# made elsewhere has it) runs too, and one that fails says why on its row
# and "1 failed" over the list; detecting again then keeps that one row.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: python.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "python.sh: $program is missing" >&2; exit 1; }

name=python.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
for tool in python3 curl xclip; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
start_xvfb 283 299 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/bin"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

# The system's own folders only: no version manager's python shim.
export PATH="$work/bin:/usr/bin:/bin"
command -v python >/dev/null && fail "this machine's /usr/bin has a python: the check needs a PATH with python3 only"

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
[[ -n "$port" ]] || fail "no free port was found"

project="$work/api"
mkdir -p "$project"
cat >"$project/app.py" <<SERVER
import http.server
class Hello(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.end_headers()
        self.wfile.write(b"api")
server = http.server.HTTPServer(("127.0.0.1", $port), Hello)
print("api: listening on http://localhost:$port/", flush=True)
server.serve_forever()
SERVER
printf 'import flask_not_here\n' >"$project/broken.py"

start_program
open_project_by_load "$project"

listed() { view_shows "App" && view_shows "Run" && view_shows "All stopped"; }
wait_for 20 listed || fail "the project page does not list the App: $(cat "$(view_dump)")"

ready() { view_shows "Ready" && { view_shows "1 of 1 running" || view_shows "1 running"; }; }
click_view $(view_where "Run")
wait_for 30 ready || fail "the App did not turn Ready: $(cat "$(view_dump)")"
curl -s --max-time 5 "http://127.0.0.1:$port/" | grep -q "^api$" || fail "the App does not answer on $port"
import -window root "$work/ready.png" 2>/dev/null || fail "no screenshot could be taken"

# The log window's first line names the command that ran.
glyph_more=$'\xee\x82\xb6' glyph_copy=$'\xee\x82\x9e'
click_view $(view_where "$glyph_more")
wait_for 10 view_shows "Show logs" || fail "the row's menu offers no Show logs: $(cat "$(view_dump)")"
click_view $(view_where "Show logs")
wait_for 10 view_shows "App: logs" || fail "Show logs opened no log window: $(cat "$(view_dump)")"
copied() { xclip -o -selection clipboard 2>/dev/null | grep -q -F '$ python3 app.py'; }
for try in 1 2 3; do
  click_view $(view_where "$glyph_copy")
  wait_for 5 copied && break
done
copied || fail "the App did not run python3 app.py: $(xclip -o -selection clipboard 2>&1)"
xdotool key --window "$window" Escape
wait_for 10 eval '! view_shows "App: logs"' || fail "Escape did not close the log window"

click_view $(view_where "Stop")
wait_for 20 view_shows "All stopped" || fail "Stop did not give All stopped: $(cat "$(view_dump)")"

# The command detection wrote, as Save keeps it; then one kept from another
# machine names python, and it runs python3 here.
edit_command() {
  click_view $(view_where "$glyph_more")
  wait_for 10 view_shows "Edit command…" || fail "the row's menu offers no Edit command…: $(cat "$(view_dump)")"
  click_view $(view_where "Edit command…")
  wait_for 10 view_shows "App: command" || fail "Edit command… opened no dialog: $(cat "$(view_dump)")"
  wait_for 10 view_shows "Save" || fail "the dialog offers no Save: $(cat "$(view_dump)")"
}
# Types over the dialog's command, clicked into past its "$" (the first "$"
# of the dialog is the command's).
type_command() {
  local x y
  read -r x y < <(view_where '\$')
  click_view $((x + 120)) "$y"
  xdotool key --window "$window" End $(printf "BackSpace %.0s" $(seq 30))
  xdotool type --delay 30 "$1"
}
kept() { grep -q "\"cmd\": \"$1\"" "$project/.tessaloo/processes.json" 2>/dev/null; }
edit_command
type_command 'python app.py'
click_view $(view_where "Save")
wait_for 10 kept "python app.py" ||
  fail "the edit dialog did not save python app.py: $(cat "$project/.tessaloo/processes.json" 2>&1)"
click_view $(view_where "Run")
wait_for 30 ready || fail "python app.py did not run on a python3-only PATH: $(cat "$(view_dump)")"

click_view $(view_where "Stop")
wait_for 20 view_shows "All stopped" || fail "Stop did not give All stopped: $(cat "$(view_dump)")"

# A service that fails says so on its row, in its own last words, and in the
# list's summary.
edit_command
type_command 'python3 broken.py'
wait_for 10 view_shows "Save" || fail "the dialog lost its Save: $(cat "$(view_dump)")"
click_view $(view_where "Save")
wait_for 10 kept "python3 broken.py" ||
  fail "the edit dialog did not save python3 broken.py: $(cat "$project/.tessaloo/processes.json" 2>&1)"
failed() {
  view_shows "Exited with code 1" && view_shows "ModuleNotFoundError: No module named 'flask_not_here'" &&
    view_shows "1 failed"
}
click_view $(view_where "Run")
wait_for 30 failed || fail "the failed App's row does not say why: $(cat "$(view_dump)")"
import -window root "$work/failed.png" 2>/dev/null || fail "no screenshot could be taken"

# Detecting again finds app.py's App, which is the row the user edited: it
# stays one row, with the user's command.
glyph_redetect=$'\xee\x85\x85'
click_view $(view_where "$glyph_redetect")
wait_for 10 view_shows "Nothing new found" || fail "detecting again found something new: $(cat "$(view_dump)")"
rows=$(grep -c '"name":' "$project/.tessaloo/processes.json")
(( rows == 1 )) || fail "detecting again left $rows rows: $(cat "$project/.tessaloo/processes.json")"
kept "python3 broken.py" || fail "detecting again changed the user's command: $(cat "$project/.tessaloo/processes.json")"
quit_from_menu
echo "python.sh: on a python3-only PATH the App ran python3 app.py to Ready, a kept python app.py ran too, a failing one said why, and detecting again kept one row"
