#!/usr/bin/env bash
# An install of the project's own Postgres that cannot happen, under a
# virtual X server at the window's default size, from an empty settings
# folder: a project whose .env names the user's own Postgres opens from the
# start page, and the App Manager lists it by what was detected ("Your
# Postgres 15 · on this PC" beside the system's package); the Database
# item opens the Database card, which says "1 database found in the
# project." above that one server, named as the App Manager names it, and
# offers "Add Postgres"; its Install sheet says where the server's programs
# come from on Linux (the system's package, no download, nothing of Windows);
# Install as root (Postgres refuses it) says the install failed and leaves no row
# behind: the App Manager still lists only the user's own, and the card
# still offers "Add Postgres"; an Install sheet closed with Cancel leaves no
# row either.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: pginstallfail.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "pginstallfail.sh: $program is missing" >&2; exit 1; }
# Postgres refuses root, so as root every install fails; as another user the
# sheet offers only the installed packages' versions, whose install works.
if [[ $EUID -ne 0 ]]; then
  echo "pginstallfail.sh: skipped: not root, the install of an offered version would not fail (postgres.sh installs one)"
  exit 77
fi

name=pginstallfail.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/database.sh"
yours=$(yours_postgres_label)
start_xvfb 825 894 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS XDG_DATA_HOME
printf '{ "name": "shop", "dependencies": { "pg": "^8" } }\n' >"$project/package.json"
printf 'DATABASE_URL=postgres://me:pw@127.0.0.1:5999/shop\n' >"$project/.env"

# A line of the dump whose text is exactly TEXT.
shows_exactly() {
  awk -v t="$1" '{ s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if ($1 != "cut" && s == t) { found = 1; exit } } END { exit !found }' \
    "$(view_dump)"
}
click_text() {
  local at
  at=$(view_where "$1") || return 1
  [[ -n "$at" ]] || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
}
card_open() { view_shows "Add Postgres" && view_shows "Open the database"; }
open_card() {
  local try
  for try in 1 2 3; do
    card_open && return 0
    click_text "Database"
    wait_for 5 card_open && return 0
  done
  fail "the Database item opened no Database card: $(cat "$(view_dump)")"
}
# The card lists the user's own server once, by the App Manager's name.
card_lists_only_yours() {
  view_shows "1 database found in the project." || fail "the card does not say it found 1 database: $(cat "$(view_dump)")"
  shows_exactly "$yours" || fail "the card does not list $yours: $(cat "$(view_dump)")"
  view_shows "tessaloo's Postgres" && fail "the card calls the user's own server tessaloo's: $(cat "$(view_dump)")"
  return 0
}
sheet_open() { view_shows "Install Postgres"; }
open_install() {
  local try
  for try in 1 2 3; do
    click_text "Add Postgres"
    wait_for 5 sheet_open && return 0
  done
  fail "Add Postgres opened no Install sheet: $(cat "$(view_dump)")"
}
no_install_row() { ! shows_exactly "Postgres" && ! view_shows "Not installed"; }

start_program
open_project_by_load "$project"
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 20 shows_exactly "$yours" || fail "the App Manager does not list $yours: $(cat "$(view_dump)")"

open_card
card_lists_only_yours
open_install
card_open && fail "the Database card stayed open over the Install sheet: $(cat "$(view_dump)")"
linux_words="tessaloo runs the Postgres of the system's postgresql package for this project only, with its data in tessaloo's own folder. Nothing is downloaded, and nothing in the system is changed."
view_shows "$linux_words" || fail "the Install sheet does not say where Postgres comes from on Linux: $(cat "$(view_dump)")"
grep -q "Windows" "$(view_dump)" && fail "the Install sheet speaks of Windows on Linux: $(cat "$(view_dump)")"
import -window root "$work/install.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/install.png" ]] || fail "the screenshot is empty"

# The first version offered is picked; as root its install is refused.
grep -q -E -- " Postgres [0-9]+\$" "$(view_dump)" || fail "the sheet offers no version: $(cat "$(view_dump)")"
for try in 1 2 3; do
  click_view $(grep -- " Install\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  wait_for 10 view_shows "Postgres was not installed" && break
done
view_shows "Postgres was not installed" || fail "the install that cannot happen did not say so: $(cat "$(view_dump)")"
wait_for 20 no_install_row || fail "the failed install left a row behind: $(cat "$(view_dump)")"
shows_exactly "$yours" || fail "the user's own Postgres is no longer listed: $(cat "$(view_dump)")"
view_shows "Yours" || fail "the user's own row no longer says it is theirs: $(cat "$(view_dump)")"
import -window root "$work/failed.png" 2>/dev/null || fail "no screenshot could be taken"

open_card
card_lists_only_yours
open_install
for try in 1 2 3; do
  click_view $(grep -- " Cancel\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  sheet_closed() { ! sheet_open; }
  wait_for 5 sheet_closed && break
done
sheet_open && fail "Cancel did not close the Install sheet: $(cat "$(view_dump)")"
wait_for 20 no_install_row || fail "the closed Install sheet left a row behind: $(cat "$(view_dump)")"
shows_exactly "$yours" || fail "the user's own Postgres is no longer listed: $(cat "$(view_dump)")"

quit_from_menu
echo "pginstallfail.sh: the Database card named the user's own Postgres once as the App Manager does, the Install sheet said what it does on Linux, and a failed install and a cancelled one left no row, with Add Postgres still offered"
