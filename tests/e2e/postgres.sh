#!/usr/bin/env bash
# The project's own Postgres under a virtual X server, from an empty settings
# folder: a project opens from the start page; the App Manager's "+" menu
# picks Database, whose Install Postgres dialog says it runs the system's
# postgresql package (nothing of Windows) and what the version takes on this
# PC, and installs it; once set up the Connect
# dialog's "Add to .env" writes DATABASE_URL (and .env to .gitignore, as git
# does not ignore it) into a .env others could read, which it makes the
# user's alone and says so; a terminal of the project then gets that
# DATABASE_URL and the server's psql on its PATH; the row's Run serves it, and the URL of .env connects
# with its password; Stop stops it; Remove… with its data takes the row and
# its data folder away. Postgres refuses root: as root this
# script is skipped, and tools/test runs it as the `postgres` user.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: postgres.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "postgres.sh: $program is missing" >&2; exit 1; }
if [[ $EUID -eq 0 ]]; then
  echo "postgres.sh: skipped: Postgres can't run as root (tools/test runs this script as the postgres user)"
  exit 77
fi
psql=$(ls /usr/lib/postgresql/*/bin/psql 2>/dev/null | sort -V | tail -n 1)
if [[ -z "$psql" ]]; then
  echo "postgres.sh: skipped: Debian's postgresql is not installed (tools/setup installs it)"
  exit 77
fi

name=postgres.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"
start_xvfb 471 540 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS XDG_DATA_HOME
printf 'PORT=3000\n' >"$project/.env"
# As a .env copied from .env.example under the usual umask is: others may read it.
chmod 644 "$project/.env"

plus=$'\xee\x84\xbd'  # U+E13D

in_column() {
  local text=$1 title_x
  title_x=$(view_where "App Manager" | cut -d ' ' -f 1)
  [[ -n "$title_x" ]] || return 1
  awk -v t="$text" -v tx="$title_x" '
    { s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if (s == t && $1 + 40 >= tx) { print $1 " " $2; found = 1; exit } }
    END { exit !found }' "$(view_dump)"
}
header_button() {
  local glyph=$1 title_y
  title_y=$(view_where "App Manager" | cut -d ' ' -f 2)
  [[ -n "$title_y" ]] || return 1
  awk -v g="$glyph" -v ty="$title_y" '
    { text = $0; sub(/^[^ ]+ [^ ]+ /, "", text)
      if (text == g && ($2 - ty) * ($2 - ty) <= 64 && (best == "" || $1 > bx)) { best = $1 " " $2; bx = $1 } }
    END { if (best == "") exit 1; print best }' "$(view_dump)"
}
click_text() {
  local at
  at=$(view_where "$1") || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
}

start_program
open_project_by_load "$project"
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"

at=$(header_button "$plus") || fail "the App Manager header has no + button: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
  wait_for 5 view_shows "Add to the App Manager" && break
done
view_shows "Add to the App Manager" || fail "+ did not open the add-item menu: $(cat "$(view_dump)")"
click_text "Database" || fail "the menu offers no Database: $(cat "$(view_dump)")"
wait_for 20 view_shows "Install Postgres" || fail "Database did not open the Postgres dialog: $(cat "$(view_dump)")"
major=$(basename "$(dirname "$(dirname "$psql")")")
wait_for 10 view_shows "Postgres $major" || fail "the dialog does not offer the installed Postgres $major: $(cat "$(view_dump)")"
grep -q " About [0-9]* MB on this PC for Postgres [0-9]*, shared" "$(view_dump)" ||
  fail "the dialog does not say what the picked version takes on this PC: $(cat "$(view_dump)")"
view_shows "tessaloo runs the Postgres of the system's postgresql package for this project only, with its data in tessaloo's own folder. Nothing is downloaded, and nothing in the system is changed." ||
  fail "the dialog does not say it runs the system's package: $(cat "$(view_dump)")"
grep -q "Windows" "$(view_dump)" && fail "the dialog speaks of Windows on Linux: $(cat "$(view_dump)")"
import -window root "$work/install.png" 2>/dev/null || fail "no screenshot could be taken"
click_text "Install" || fail "the dialog has no Install button: $(cat "$(view_dump)")"

wait_for 120 view_shows "Connect the project" ||
  fail "the set-up did not end in the Connect dialog: $(cat "$(view_dump)")"
view_shows "Postgres was not installed" && fail "the set-up failed: $(cat "$(view_dump)")"
click_text "Add to .env" || fail "the Connect dialog has no Add to .env: $(cat "$(view_dump)")"
url_written() { grep -q '^DATABASE_URL=postgresql://postgres:[A-Za-z0-9]\{24\}@127\.0\.0\.1:[0-9]*/shop$' "$project/.env"; }
wait_for 20 url_written || fail ".env holds no DATABASE_URL: $(cat "$project/.env")"
grep -q '^PORT=3000$' "$project/.env" || fail ".env lost its own line: $(cat "$project/.env")"
grep -qx '.env' "$project/.gitignore" || fail ".gitignore does not name .env: $(cat "$project/.gitignore" 2>&1)"
wait_for 10 view_shows "Added to .env" || fail "no notice said the URL was added: $(cat "$(view_dump)")"
[[ $(stat -c %a "$project/.env") == 600 ]] || fail ".env with the password is not the user's alone: $(stat -c %a "$project/.env")"
view_shows ".env is now readable only by you: it holds the database password." ||
  fail "the notice does not say .env is private now: $(cat "$(view_dump)")"
url=$(sed -n 's/^DATABASE_URL=//p' "$project/.env")
# The password is sealed: no file of the program holds it as it is.
password=$(python3 -c 'import sys, urllib.parse as u; print(u.urlparse(sys.argv[1]).password)' "$url")
grep -rqF -- "$password" "$HOME/.local/share/tessaloo" "$work/settings" &&
  fail "the password lies in a file in the clear"

# A terminal of the project gets the database: its DATABASE_URL, and the
# server's tools first on its PATH. (A pane started before the install
# keeps the environment it started with: a new one is opened.)
show_terminals
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+shift+n
: >"$work/pane-env.txt"
typed='printf "%s\n" "$DATABASE_URL" "$PATH" >'"$work/pane-env.txt"
xdotool type --window "$window" --delay 20 "$typed"
xdotool key --window "$window" Return
pane_told() { [[ $(wc -l <"$work/pane-env.txt") -ge 2 ]]; }
wait_for 20 pane_told || fail "the terminal's command wrote nothing: $(cat "$work/pane-env.txt")"
[[ "$(sed -n 1p "$work/pane-env.txt")" == "$url" ]] ||
  fail "the terminal's DATABASE_URL is not the project's: '$(sed -n 1p "$work/pane-env.txt")'"
tools=$(sed -n 2p "$work/pane-env.txt" | cut -d : -f 1)
[[ "$tools" == "$HOME/.local/share/tessaloo/services/postgres/"*/bin && -x "$tools/psql" ]] ||
  fail "the terminal's PATH does not begin with the project's Postgres tools: '$(sed -n 2p "$work/pane-env.txt")'"
back_on_page() { view_shows "App Manager" && ! view_shows "Terminals"; }
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" ctrl+shift+k
  wait_for 5 back_on_page && break
done
back_on_page || fail "Ctrl+Shift+K did not go back to the project page: $(cat "$(view_dump)")"

wait_for 10 in_column "Run" >/dev/null || fail "the Postgres row offers no Run: $(cat "$(view_dump)")"
click_view $(in_column "Run")
wait_for 60 view_shows "Ready" || fail "Run did not make the Postgres row Ready: $(cat "$(view_dump)")"
import -window root "$work/ready.png" 2>/dev/null || fail "no screenshot could be taken"
port=$(python3 -c 'import sys, urllib.parse as u; print(u.urlparse(sys.argv[1]).port)' "$url")
answer=$(PGPASSWORD="$password" "$psql" -h 127.0.0.1 -p "$port" -U postgres -d shop -Atc 'select current_database()' 2>&1)
[[ "$answer" == "shop" ]] || fail "the URL of .env did not connect: $answer"

click_view $(in_column "Stop") || fail "the running row offers no Stop"
stopped() { ! PGPASSWORD="$password" "$psql" -h 127.0.0.1 -p "$port" -U postgres -d shop -Atc 'select 1' >/dev/null 2>&1; }
wait_for 40 stopped || fail "Stop left the server answering"

# Remove… with its data: the row goes, and so does its data folder.
data_root="$HOME/.local/share/tessaloo/services/postgres-data"
[[ -n "$(ls "$data_root" 2>/dev/null)" ]] || fail "no data folder was made under $data_root"
wait_for 10 in_column "Run" >/dev/null || fail "the stopped row offers no Run again: $(cat "$(view_dump)")"
more=$'\xee\x82\xb6'  # U+E0B6
at=$(in_column "$more") || fail "the Postgres row has no menu: $(cat "$(view_dump)")"
xdotool windowfocus --sync "$window" 2>/dev/null
click_view $at
wait_for 10 view_shows "Remove…" || fail "the row's menu offers no Remove…: $(cat "$(view_dump)")"
view_shows "Copy connection URL" || fail "the row's menu offers no Copy connection URL: $(cat "$(view_dump)")"
click_text "Remove…"
wait_for 10 view_shows "Remove Postgres?" || fail "Remove… opened no dialog: $(cat "$(view_dump)")"
click_text "Also delete its data" || fail "the dialog offers no Also delete its data: $(cat "$(view_dump)")"
at=$(view_where "Remove" | tail -n 1)
click_view $at
row_gone() { ! view_shows "Remove Postgres?" && ! in_column "Postgres" >/dev/null; }
wait_for 20 row_gone || fail "Remove left the row or its dialog: $(cat "$(view_dump)")"
data_gone() { [[ -z "$(ls "$data_root" 2>/dev/null)" ]]; }
wait_for 40 data_gone || fail "the data folder stayed after the removal: $(ls "$data_root")"
grep -q '"postgres"' "$project/.tessaloo/processes.json" && fail "processes.json still holds the row: $(cat "$project/.tessaloo/processes.json")"

quit_from_menu
echo "postgres.sh: Database under + installed the project's own Postgres, Add to .env wrote its DATABASE_URL and .gitignore and made .env the user's alone, saying so, Run served it at that URL, Stop stopped it and Remove… took the row and its data away"
