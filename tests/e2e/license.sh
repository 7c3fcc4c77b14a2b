#!/usr/bin/env bash
# A project with an MIT licence and installed npm packages opens from the
# start page, from an empty settings folder, under a virtual X server: a
# click on the vaults card's "License" tab shows the project's licence, the
# risk its GPL package brings and its dependencies grouped by licence.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: license.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "license.sh: $program is missing" >&2; exit 1; }

name=license.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 335 400 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shelf"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

cat >"$project/LICENSE" <<'TEXT'
Copyright (c) 2026 Shelf

Permission is hereby granted, free of charge, to any person obtaining a copy
of this software, to deal in the Software without restriction.
TEXT
cat >"$project/package.json" <<'JSON'
{ "name": "shelf", "version": "1.0.0", "license": "MIT",
  "dependencies": { "left-pad": "^1.3.0", "is-odd": "^3.0.0", "readline-gpl": "^2.0.0" },
  "devDependencies": { "jest-lite": "^1.0.0" } }
JSON
package() {  # folder name version licence
  mkdir -p "$project/node_modules/$1"
  printf '{ "name": "%s", "version": "%s", "license": "%s" }\n' "$2" "$3" "$4" >"$project/node_modules/$1/package.json"
}
package left-pad left-pad 1.3.0 MIT
package is-odd is-odd 3.0.1 "MIT License"
package readline-gpl readline-gpl 2.0.0 GPL-3.0-or-later
package jest-lite jest-lite 1.0.0 "Apache-2.0 OR MIT"

start_program
open_project_by_load "$project"

wait_for 20 view_shows "Secrets" || fail "the vaults card has no tab strip: $(cat "$(view_dump)")"
# The tab's label counts the packages its risks name.
wait_for 20 view_shows "License 1" || fail "the License tab does not count the GPL package: $(cat "$(view_dump)")"
click_view $(view_where "License 1")
risk_shown() {
  view_shows "This project" && view_shows "MIT" && view_shows "readline-gpl (GPL-3.0)" &&
    view_shows "A GPL library in a permissive project: shipping it makes the whole program GPL"
}
wait_for 20 risk_shown || fail "the License tab does not show the licence and the GPL package's risk: $(cat "$(view_dump)")"
# The groups stand below the risks: the wheel over the tab brings them into view.
set -- $(view_where "This project")
xdotool mousemove --window "$window" "$1" "$2"
seen_header=no
groups_listed() {
  view_shows "Dependencies" && seen_header=yes
  [[ $seen_header == yes ]] && view_shows "MIT" && view_shows "GPL-3.0" && view_shows "Apache-2.0 OR MIT"
}
scrolled_to_groups() { groups_listed || { xdotool click --window "$window" 5; sleep 0.3; groups_listed; }; }
wait_for 20 scrolled_to_groups || fail "the License tab does not list the licence groups: $(cat "$(view_dump)")"
view_shows ".env files" && fail "the secrets tab is still shown after a click on License"
import -window root "$work/license.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/license.png" ]] || fail "the screenshot is empty"

quit_from_menu
echo "license.sh: the License tab showed the project's MIT licence, the GPL package's risk and the dependencies grouped by licence"
