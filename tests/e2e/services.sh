#!/usr/bin/env bash
# A project's services, from an empty settings folder, under a virtual X
# server: the project page lists the App its package.json runs; Run starts
# it (node runs a fixture server, which waits for a sign before it listens),
# the row reads Running, the log window's lines (copied out of it) are the
# server's, then the row turns Ready and the list reads "1 of 1 running" ("1 running"
# in a column as narrow as this window gives it);
# "Open in the browser" hands http://localhost:PORT/ to xdg-open (a stand-in
# first on PATH that records its address); Stop gives "All stopped"; the
# edit dialog refuses a folder the project lacks, keeps what was typed on a
# click beside it, and stores a folder typed as \web\ as "web" in
# processes.json.
# Then a folder of static files opens: its Preview hands xdg-open an address
# with a one-use ticket, which curl swaps for the site's cookie and then
# reads index.html; the ticket a second time, the site's address (shown in
# its log) without the cookie, and the folder's .env give 404.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: services.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "services.sh: $program is missing" >&2; exit 1; }

name=services.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
for tool in node curl xclip; do command -v "$tool" >/dev/null || fail "$tool is missing"; done
start_xvfb 271 280 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/bin"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened"
OPENER
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"

port=$(node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close()})')
[[ -n "$port" ]] || fail "no free port was found"

project="$work/shop"
mkdir -p "$project/web"
printf '{ "name": "shop", "scripts": { "dev": "node server.js" } }\n' >"$project/package.json"
cat >"$project/server.js" <<SERVER
const fs = require("fs");
console.log("shop server: waiting for the sign");
const wait = setInterval(() => {
  if (!fs.existsSync("$work/go")) return;
  clearInterval(wait);
  require("http").createServer((q, a) => a.end("shop")).listen($port, "127.0.0.1", () =>
    console.log("shop server: listening on http://localhost:$port/"));
}, 100);
SERVER

site="$work/brochure"
mkdir -p "$site"
printf '<h1>brochure index</h1>\n' >"$site/index.html"
printf 'TOKEN=secret\n' >"$site/.env"

start_program
open_project_by_load "$project"

glyph_more=$'\xee\x82\xb6' glyph_open=$'\xee\x82\xb9' glyph_copy=$'\xee\x82\x9e'
listed() { view_shows "App" && view_shows "Run" && view_shows "All stopped"; }
wait_for 20 listed || fail "the project page does not list the App: $(cat "$(view_dump)")"
import -window root "$work/listed.png" 2>/dev/null || fail "no screenshot could be taken"

click_view $(view_where "Run")
wait_for 20 view_shows "Running" || fail "Run did not show Running: $(cat "$(view_dump)")"

click_view $(view_where "$glyph_more")
wait_for 10 view_shows "Show logs" || fail "the row's menu offers no Show logs: $(cat "$(view_dump)")"
click_view $(view_where "Show logs")
wait_for 10 view_shows "App: logs" || fail "Show logs opened no log window: $(cat "$(view_dump)")"
copied() { xclip -o -selection clipboard 2>/dev/null | grep -q "shop server: waiting for the sign"; }
for try in 1 2 3; do
  click_view $(view_where "$glyph_copy")
  wait_for 5 copied && break
done
copied || fail "the log window's lines are not the server's: $(xclip -o -selection clipboard 2>&1)"
xdotool key --window "$window" Escape
wait_for 10 eval '! view_shows "App: logs"' || fail "Escape did not close the log window"

touch "$work/go"
# The processes column is narrower than 340 here: its summary drops the total.
ready() { view_shows "Ready" && { view_shows "1 of 1 running" || view_shows "1 running"; }; }
wait_for 30 ready || fail "the App did not turn Ready with 1 of 1 running: $(cat "$(view_dump)")"
import -window root "$work/ready.png" 2>/dev/null || fail "no screenshot could be taken"

opened() { grep -q -x "http://localhost:$port/" "$work/opened" 2>/dev/null; }
click_view $(view_where "$glyph_open")
wait_for 10 opened || fail "Open in the browser handed no http://localhost:$port/ to xdg-open: $(cat "$work/opened" 2>&1)"

click_view $(view_where "Stop")
wait_for 20 view_shows "All stopped" || fail "Stop did not give All stopped: $(cat "$(view_dump)")"
curl -s --max-time 2 "http://127.0.0.1:$port/" >/dev/null && fail "the server still answers after Stop"

click_view $(view_where "$glyph_more")
wait_for 10 view_shows "Edit command…" || fail "the row's menu offers no Edit command…: $(cat "$(view_dump)")"
click_view $(view_where "Edit command…")
wait_for 10 view_shows "App: command" || fail "Edit command… opened no dialog: $(cat "$(view_dump)")"
# The folder field has the focus as the dialog opens. A folder the
# project does not have is refused in plain words.
xdotool type --delay 30 'nowhere'
wait_for 10 view_shows "There is no folder nowhere in the project" ||
  fail "the edit dialog took a folder the project does not have: $(cat "$(view_dump)")"
xdotool key --delay 30 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 30 '\web\'
wait_for 10 eval '! view_shows "There is no folder nowhere in the project"' || fail "the refusal stayed after the edit"
# A click beside the dialog keeps it and what was typed in it.
eval "$(xdotool getwindowgeometry --shell "$window")"
click_view 12 $((HEIGHT - 12))
wait_for 10 view_shows "App: command" || fail "a click beside the edit dialog closed it: $(cat "$(view_dump)")"
saved() { grep -q '"dir": "web"' "$project/.tessaloo/processes.json" 2>/dev/null; }
click_view $(view_where "Save")
wait_for 10 saved || fail "the edit dialog did not save web: $(cat "$project/.tessaloo/processes.json" 2>&1)"
wait_for 10 view_shows "web/" || fail "the row does not show its new folder: $(cat "$(view_dump)")"

: >"$work/opened"
load_another_project "$site"
wait_for 20 view_shows "Preview" || fail "the static site has no Preview: $(cat "$(view_dump)")"
click_view $(view_where "Preview")
served() { grep -q '^http://localhost:[0-9]*/[0-9a-f]\{32\}/$' "$work/opened" 2>/dev/null; }
wait_for 10 served || fail "Preview opened no address with its one-use ticket: $(cat "$work/opened" 2>&1)"
ticketed=$(head -n 1 "$work/opened")
root=${ticketed%/*/}/
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$@"; }
# The ticket goes once, for a cookie that then serves the site at its root.
jar="$work/cookies.txt"
curl -s -L -c "$jar" -b "$jar" --max-time 5 "$ticketed" | grep -q "brochure index" ||
  fail "the preview at $ticketed does not serve index.html"
[[ $(status_of "$ticketed") == 404 ]] || fail "the ticket $ticketed answers a second time: $(status_of "$ticketed")"
[[ $(status_of "$root") == 404 ]] || fail "the preview answers $root without its cookie: $(status_of "$root")"
curl -s -b "$jar" --max-time 5 "$root" | grep -q "brochure index" || fail "the cookie does not serve $root"
[[ $(status_of -b "$jar" "${root}.env") == 404 ]] || fail "the preview serves ${root}.env: $(status_of -b "$jar" "${root}.env")"
address=$root
click_view $(view_where "$glyph_more")
wait_for 10 view_shows "Show logs" || fail "the site row's menu offers no Show logs: $(cat "$(view_dump)")"
click_view $(view_where "Show logs")
wait_for 10 view_shows "Site: logs" || fail "Show logs opened no log window for the site: $(cat "$(view_dump)")"
shown() { xclip -o -selection clipboard 2>/dev/null | grep -q -F "at $address"; }
for try in 1 2 3; do
  click_view $(view_where "$glyph_copy")
  wait_for 5 shown && break
done
shown || fail "the site's log does not show its address $address: $(xclip -o -selection clipboard 2>&1)"
xdotool key --window "$window" Escape
wait_for 10 eval '! view_shows "Site: logs"' || fail "Escape did not close the site's log window"

quit_from_menu
echo "services.sh: the App ran from its row (Running, its log, Ready, its run summary), opened in the browser, stopped (All stopped), its folder \\web\\ was saved as web, and the site's Preview swapped its one-use ticket for a cookie that served its index.html at the address its log shows, and nothing without the cookie, nor the ticket again, nor its .env"
