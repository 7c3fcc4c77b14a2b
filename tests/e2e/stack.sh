#!/usr/bin/env bash
# A Node project opens from the start page, from an empty settings folder,
# under a virtual X server, with node hidden from PATH: the resources
# card's Stack button opens the Stack card, whose Node row shows "Not on
# PATH", and the platform picked in its chooser is written to the project's
# .tessaloo/project.json.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: stack.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "stack.sh: $program is missing" >&2; exit 1; }

name=stack.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 347 416 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
printf '{ "name": "shop", "scripts": { "start": "node index.js" } }\n' >"$project/package.json"

# The program's PATH holds every program of the system's but node's.
mkdir -p "$work/path"
for dir in /usr/local/bin /usr/bin; do
  for tool in "$dir"/*; do
    base=$(basename "$tool")
    case "$base" in node|nodejs|npm|npx|corepack) continue ;; esac
    [[ -e "$work/path/$base" ]] || ln -s "$tool" "$work/path/$base"
  done
done
export PATH="$work/path"
command -v node >/dev/null && fail "node is still on PATH"

start_program
open_project_by_load "$project"
# The folder is no repository: the Git card offers to make it one, its
# button's label whole at the default window size.
wait_for 20 view_shows "Initialize repository" || fail "the Git card offers no Initialize repository: $(cat "$(view_dump)")"
fail_if_cut "Initialize repository"

# The Stack button is named, under the resources card's meters.
stack_button() { view_where "Stack"; }
has_stack_button() { [[ -n "$(stack_button)" ]]; }
wait_for 20 has_stack_button || fail "the resources card has no Stack button: $(cat "$(view_dump)")"
# The card's first sample adds its processes button beside Stack, which moves
# it: the click waits for the card as it stands once sampled.
sampled() { grep -q -E -- " [0-9]+ process(es)?\$" "$(view_dump)" 2>/dev/null; }
wait_for 20 sampled || fail "the resources card counted no process: $(cat "$(view_dump)")"
stack_open() { view_shows "What the app is, and what it is built on, read from its manifests."; }
for try in 1 2 3; do
  click_view $(stack_button)
  wait_for 5 stack_open && break
done
stack_open || fail "a click on Stack did not open the Stack card: $(cat "$(view_dump)")"
view_shows "The project" || fail "the Stack card does not name the app: $(cat "$(view_dump)")"
view_shows "named by package.json" || fail "the Node row does not say where the need comes from: $(cat "$(view_dump)")"
wait_for 20 view_shows "Not on PATH" || fail "the Node row does not show Not on PATH: $(cat "$(view_dump)")"
import -window root "$work/stack.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/stack.png" ]] || fail "the screenshot is empty"

view_shows "What is it?" || fail "the app has no platform chooser: $(cat "$(view_dump)")"
click_view $(view_where "What is it?")
wait_for 5 view_shows "Mobile app" || fail "the platform chooser did not open: $(cat "$(view_dump)")"
click_view $(view_where "Mobile app")
saved() { grep -q '"platform": "mobile"' "$project/.tessaloo/project.json" 2>/dev/null; }
wait_for 10 saved || fail "the platform was not written to project.json: $(cat "$project/.tessaloo/project.json" 2>&1)"
wait_for 10 view_shows "People install it on a phone" || fail "the Stack card does not show the chosen platform: $(cat "$(view_dump)")"
import -window root "$work/platform.png" 2>/dev/null || fail "no screenshot could be taken"

quit_from_menu
echo "stack.sh: the Stack card showed node Not on PATH with node hidden, and the platform picked in it was written to project.json"
