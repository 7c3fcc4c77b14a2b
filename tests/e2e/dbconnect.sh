#!/usr/bin/env bash
# The database page's connecting state under a virtual X server, from an
# empty settings folder: a project whose .env points DATABASE_URL at a
# server of this script's own that takes connections and never answers
# opens from the start page; the App Manager's Database item opens the page,
# which shows "Connecting…" with a Cancel (screenshot); Cancel says the
# connecting was cancelled and offers Retry; Retry connects again, and the
# silent server is given up at the login's deadline with a message naming
# it (screenshot).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: dbconnect.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "dbconnect.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo-db" ]] || { echo "dbconnect.sh: the helper tessaloo-db is missing beside $program" >&2; exit 1; }

name=dbconnect.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/database.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"

# Takes every connection and its bytes, and says nothing.
python3 -c '
import socket, sys, threading
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
print(s.getsockname()[1], flush=True)
def hold(c):
    while c.recv(4096):
        pass
while True:
    c, _ = s.accept()
    threading.Thread(target=hold, args=(c,), daemon=True).start()
' >"$work/silent.port" 2>"$work/silent.log" &
silent_pid=$!
trap 'kill "$silent_pid" 2>/dev/null; cleanup' EXIT
port_known() { [[ -s "$work/silent.port" ]]; }
wait_for 10 port_known || fail "the silent server did not start: $(cat "$work/silent.log")"
port=$(head -n 1 "$work/silent.port")

start_xvfb 615 684 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
printf '{ "name": "shop", "dependencies": { "pg": "^8" } }\n' >"$project/package.json"
printf 'DATABASE_URL=postgres://postgres:secret@127.0.0.1:%s/shop?sslmode=disable\n' "$port" >"$project/.env"

start_program
open_project_by_load "$project"
open_database_page
wait_for 10 view_shows "Connecting…" || fail "the page does not say it is connecting: $(cat "$(view_dump)")"
view_shows "Cancel" || fail "connecting shows no Cancel: $(cat "$(view_dump)")"
import -window root "$work/connecting.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/connecting.png" ]] || fail "the screenshot is empty"

cancelled() { view_shows "Connecting was cancelled." && view_shows "Retry"; }
for try in 1 2 3; do
  view_shows "Connecting…" || break
  click_view $(view_where "Cancel")
  wait_for 5 cancelled && break
done
cancelled || fail "Cancel did not stop the connecting: $(cat "$(view_dump)")"

given_up="The server at 127.0.0.1:$port accepted the connection but did not answer within 10 seconds"
for try in 1 2 3; do
  click_view $(view_where "Retry")
  wait_for 5 view_shows "Connecting…" && break
done
view_shows "Connecting…" || fail "Retry did not connect again: $(cat "$(view_dump)")"
wait_for 20 view_shows "$given_up" || fail "the silent server was not given up at the deadline: $(cat "$(view_dump)")"
view_shows "Retry" || fail "the page offers no Retry after the deadline: $(cat "$(view_dump)")"
import -window root "$work/given-up.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "dbconnect.sh: the database page on a server that never answers said it was connecting with a Cancel, Cancel stopped it and offered Retry, and Retry connected again until the login's deadline named the silent server"
