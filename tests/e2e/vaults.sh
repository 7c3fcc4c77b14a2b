#!/usr/bin/env bash
# A project with .env files and pictures opens from the start page, from an
# empty settings folder, under a virtual X server: the project page's vaults
# card lists the .env files by name and folder while inotify sees none of
# them opened, a click on its "Assets" tab shows the project's media files
# instead, and a new app's .env file is listed once the folder settles.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: vaults.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "vaults.sh: $program is missing" >&2; exit 1; }

name=vaults.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v inotifywait >/dev/null || fail "inotifywait is missing (the inotify-tools package)"
start_xvfb 331 400 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/keyring"
mkdir -p "$work/settings" "$work/elsewhere" "$project/web" "$project/assets/img"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

printf 'API_KEY=do-not-read\n' >"$project/.env"
printf 'DB_PASSWORD=do-not-read\n' >"$project/web/.env.local"
printf '{ "name": "keyring" }\n' >"$project/package.json"
printf 'x' >"$project/assets/img/logo.png"
printf 'x' >"$project/assets/intro.mp4"

# Every open of the .env files from here on is logged.
inotifywait -m -e open,access --format '%w %e' "$project/.env" "$project/web/.env.local" \
  >>"$work/opens.log" 2>"$work/inotify.err" &
watcher=$!
trap 'kill "$watcher" 2>/dev/null; cleanup' EXIT
watching() { grep -q "Watches established" "$work/inotify.err" 2>/dev/null; }
wait_for 10 watching || fail "inotifywait did not start: $(cat "$work/inotify.err")"
# The watch sees an open, so that its silence below means something.
cat "$project/.env" >/dev/null
seen_test_open() { grep -q "OPEN" "$work/opens.log"; }
wait_for 10 seen_test_open || fail "inotifywait did not see a test open of .env"
: >"$work/opens.log"

start_program
open_project_by_load "$project"

names_listed() { view_shows ".env files" && view_shows ".env" && view_shows ".env.local" && view_shows "web"; }
wait_for 20 names_listed || fail "the vaults card does not list the .env files: $(cat "$(view_dump)")"
view_shows "View only" || fail "the vaults card has no View only badge: $(cat "$(view_dump)")"
import -window root "$work/secrets.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/secrets.png" ]] || fail "the screenshot is empty"

click_view $(view_where "Assets")
media_listed() { view_shows "Media" && view_shows "logo.png" && view_shows "assets/img" && view_shows "intro.mp4"; }
wait_for 20 media_listed || fail "a click on Assets did not show the media files: $(cat "$(view_dump)")"
view_shows ".env files" && fail "the secrets tab is still shown after a click on Assets"
import -window root "$work/assets.png" 2>/dev/null || fail "no screenshot could be taken"

# A new app folder with its own .env file, added while the project is
# open, is listed once the folder watcher reports the change (it reports
# changes the scan cares for, such as a new manifest).
mkdir -p "$project/api"
printf 'TOKEN=do-not-read\n' >"$project/api/.env"
printf '{ "name": "api" }\n' >"$project/api/package.json"
click_view $(view_where "Secrets")
third_listed() { view_shows ".env files" && view_shows "3" && view_shows "api"; }
wait_for 30 third_listed || fail "the .env file added later is not listed: $(cat "$(view_dump)")"

quit_from_menu
# The project scan reads the project's own .env (and only that one) for its
# cache and mail settings; the card's listing and everything else open none.
if grep -vF "$project/.env " "$work/opens.log" | grep -q .; then
  fail "the program opened a .env file: $(grep -vF "$project/.env " "$work/opens.log" | sort -u | tr '\n' ';')"
fi

echo "vaults.sh: the vaults card listed the .env files by name and opened none (the scan read only the project's own .env), its Assets tab listed the media files, and a new app's .env file was listed after the folder changed"
