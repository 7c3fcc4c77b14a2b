#!/usr/bin/env bash
# A project's services, from an empty settings folder, under a virtual X
# server: the project page lists the App its package.json runs; Run starts
# it (node runs a fixture server, which waits for a sign before it listens),
# the row reads Running, the log window's lines (copied out of it) are the
# server's, then the row turns Ready and the list reads "1 of 1 running" ("1 running"
# in a column as narrow as this window gives it), its menu, Open, Stop, the
# state and the port all drawn uncut;
# "Open in the browser" hands http://localhost:PORT/ to xdg-open (a stand-in
# first on PATH that records its address); Stop gives "All stopped"; the
# edit dialog refuses a folder the project lacks, keeps what was typed on a
# click beside it, and stores a folder typed as \web\ as "web" in
# processes.json.
# Then a folder of static files opens: its Preview hands xdg-open a page of
# the user's runtime folder (mode 0600, no ticket in xdg-open's arguments)
# that forwards to an address with a one-use ticket, which curl swaps for the
# site's cookie and then reads index.html, and the page is gone; the ticket a
# second time and the site's address (shown in its log) without the cookie
# give 403 with the way in, the folder's .env with the cookie 404. Then
# xdg-open says it found no browser: a toast and the site's log say so.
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
# Every argument on one line, and what a page it was handed holds then.
printf '%s\n' "\$*" >>"$work/opened"
if [ -f "\$1" ]; then
  stat -c %a "\$1" >>"$work/page-modes"
  sed -n 's/.*content="0;url=\\([^"]*\\)".*/\\1/p' "\$1" >>"$work/forwarded"
fi
if [ -e "$work/no-browser" ]; then exit 3; fi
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
# At the default window size the running row keeps every control: its menu
# on Stop's line, and Open, Stop, the state and the port uncut.
stop_y=$(view_where "Stop" | cut -d ' ' -f 2)
more_y=$(view_where "$glyph_more" | cut -d ' ' -f 2)
[[ -n "$more_y" && -n "$stop_y" ]] && (( more_y - stop_y < 6 && stop_y - more_y < 6 )) ||
  fail "the running App's row has lost its menu: $(cat "$(view_dump)")"
fail_if_cut "$glyph_more" "$glyph_open" "Stop" "Ready" ":$port" "App"

opened() { grep -q -x "http://localhost:$port/" "$work/opened" 2>/dev/null; }
click_view $(view_where "$glyph_open")
wait_for 10 opened || fail "Open in the browser handed no http://localhost:$port/ to xdg-open: $(cat "$work/opened" 2>&1)"
# An opener that finds no browser for the row's page: the window says so.
: >"$work/no-browser"
click_view $(view_where "$glyph_open")
wait_for 10 view_shows "The page was not opened" || fail "no toast said the browser did not start for the App's page: $(cat "$(view_dump)")"
view_shows "The browser did not start: xdg-open found no browser to open it with" ||
  fail "the App's toast does not say why: $(cat "$(view_dump)")"
rm -f "$work/no-browser"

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
handed() { grep -q "^$work/runtime/tessaloo-preview-[0-9a-f]*\.html\$" "$work/opened" 2>/dev/null && [[ -s "$work/forwarded" ]]; }
wait_for 10 handed || fail "Preview opened no page of the runtime folder: $(cat "$work/opened" 2>&1)"
page=$(head -n 1 "$work/opened")
# The running site's row keeps its port, Stop and menu whole at the default
# size; its folder shows whole or not at all.
site_port=$(sed -n 's|^http://localhost:\([0-9]*\)/.*|\1|p' "$work/forwarded" | head -n 1)
wait_for 10 view_shows "Stop" || fail "the running site's row offers no Stop: $(cat "$(view_dump)")"
fail_if_cut "Stop" "$glyph_more" ":$site_port" "Static site · index.html"
grep -q '[0-9a-f]\{32\}' "$work/opened" && fail "the ticket stands in xdg-open's arguments: $(cat "$work/opened")"
[[ $(head -n 1 "$work/page-modes") == 600 ]] || fail "the page for the browser is not the user's alone: $(cat "$work/page-modes")"
ticketed=$(head -n 1 "$work/forwarded")
[[ $ticketed =~ ^http://localhost:[0-9]+/[0-9a-f]{32}/$ ]] || fail "the page forwards to no ticket address: $ticketed"
root=${ticketed%/*/}/
status_of() { curl -s -o /dev/null -w '%{http_code}' --max-time 5 "$@"; }
# The ticket goes once, for a cookie that then serves the site at its root.
jar="$work/cookies.txt"
curl -s -L -c "$jar" -b "$jar" --max-time 5 "$ticketed" | grep -q "brochure index" ||
  fail "the preview at $ticketed does not serve index.html"
gone() { [[ ! -e "$page" ]]; }
wait_for 10 gone || fail "the page $page stays after its ticket was taken"
[[ $(status_of "$ticketed") == 403 ]] || fail "the ticket $ticketed answers a second time: $(status_of "$ticketed")"
[[ $(status_of "$root") == 403 ]] || fail "the preview answers $root without its cookie: $(status_of "$root")"
curl -s --max-time 5 "$root" | grep -q "Open the site from tessaloo's Preview button." ||
  fail "the refusal at $root does not say where the site opens from: $(curl -s --max-time 5 "$root")"
curl -s -b "$jar" --max-time 5 "$root" | grep -q "brochure index" || fail "the cookie does not serve $root"
[[ $(status_of -b "$jar" "${root}.env") == 404 ]] || fail "the preview serves ${root}.env: $(status_of -b "$jar" "${root}.env")"
# An opener that finds no browser: the window says so.
: >"$work/no-browser"
click_view $(view_where "$glyph_open")
wait_for 10 view_shows "The preview was not opened" || fail "no toast said the browser did not start: $(cat "$(view_dump)")"
view_shows "The browser did not start: xdg-open found no browser to open it with" ||
  fail "the toast does not say why: $(cat "$(view_dump)")"
rm -f "$work/no-browser"
address=$root
click_view $(view_where "$glyph_more")
wait_for 10 view_shows "Show logs" || fail "the site row's menu offers no Show logs: $(cat "$(view_dump)")"
click_view $(view_where "Show logs")
wait_for 10 view_shows "Site: logs" || fail "Show logs opened no log window for the site: $(cat "$(view_dump)")"
shown() {
  xclip -o -selection clipboard 2>/dev/null | grep -q -F "at $address" &&
    xclip -o -selection clipboard 2>/dev/null | grep -q -F "The browser did not start: xdg-open found no browser to open it with"
}
for try in 1 2 3; do
  click_view $(view_where "$glyph_copy")
  wait_for 5 shown && break
done
shown || fail "the site's log does not show its address $address and the browser that did not start: $(xclip -o -selection clipboard 2>&1)"
xdotool key --window "$window" Escape
wait_for 10 eval '! view_shows "Site: logs"' || fail "Escape did not close the site's log window"

quit_from_menu
echo "services.sh: the App ran from its row (Running, its log, Ready, its run summary), opened in the browser (and said so when no browser opened its page), stopped (All stopped), its folder \\web\\ was saved as web, and the site's Preview handed the browser a private page that forwarded to its one-use ticket, swapped for a cookie that served its index.html at the address its log shows, the page then gone, 403 without the cookie or for the ticket again, 404 for its .env, and a browser that did not start said in a toast and the site's log"
