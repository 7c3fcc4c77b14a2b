#!/usr/bin/env bash
# "Load…" on a desktop with no folder chooser (neither zenity nor kdialog
# on PATH), under a virtual X server, from an empty settings folder: the
# window's own folder search opens in the home folder and a toast says why;
# Escape closes it and leaves the start page; opened again, typed letters
# narrow the list, Tab looks inside, a click goes into a folder, and "Open
# here" opens that folder as the project on its task page. A typed path
# (~/deep/down) goes to its folder.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: foldersearch.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "foldersearch.sh: $program is missing" >&2; exit 1; }

name=foldersearch.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere" "$HOME/projects/shop" "$HOME/projects/other" "$HOME/music" "$HOME/deep/down/there"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS

source "$(dirname "$0")/lib/program.sh"
# The program sees no chooser at all: not the stand-in, nor any folder of
# PATH that holds a real one.
bare_path=""
for dir in ${PATH//:/ }; do
  [[ -e "$dir/zenity" || -e "$dir/kdialog" ]] && continue
  bare_path+="${bare_path:+:}$dir"
done
! PATH="$bare_path" command -v zenity >/dev/null && ! PATH="$bare_path" command -v kdialog >/dev/null ||
  fail "a folder chooser is still on the program's PATH"
start_without_chooser() {
  cd "$work/elsewhere" || fail "no folder to start in"
  rm -f "$(view_dump)"
  PATH="$bare_path" "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null
}

search_shows() { view_shows "Open here"; }
load() {
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "Load…")
    wait_for 5 search_shows && return 0
  done
  fail "Load… without a chooser opened no folder search: $(cat "$(view_dump)")"
}

start_without_chooser
wait_for 20 view_shows "Load…" || fail "the start page offers no Load…: $(cat "$(view_dump)" 2>/dev/null)"
load
wait_for view_shows "Choose the folder here" || fail "no toast says why the folder search opened: $(cat "$(view_dump)")"
for entry in projects music deep; do
  view_shows "$entry" || fail "the folder search does not list the home folder's $entry: $(cat "$(view_dump)")"
done
import -window root "$work/search.png" 2>/dev/null || fail "no screenshot"

# Escape closes it without a choice.
search_gone() { ! search_shows; }
xdotool key --window "$window" Escape
wait_for search_gone || fail "Escape did not close the folder search"
view_shows Recent || fail "the start page is gone after Escape"

# A typed path goes to its folder; one that names no folder says so and
# stays where it is.
load
xdotool type --window "$window" --delay 60 "~/nowhere"
xdotool key --window "$window" Return
wait_for view_shows "There is no folder $HOME/nowhere" || fail "Enter on a path that is no folder said nothing: $(cat "$(view_dump)")"
search_shows || fail "Enter on a path that is no folder closed the search"
xdotool key --window "$window" Escape
wait_for search_gone || fail "Escape did not close the folder search"
load
xdotool type --window "$window" --delay 60 "~/deep/down"
xdotool key --window "$window" Return
went_down() { view_shows there && ! view_shows music; }
wait_for went_down || fail "Enter on the typed path ~/deep/down did not go to that folder: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
wait_for search_gone || fail "Escape did not close the folder search"

# By keys: "proj" narrows the list to projects, Tab goes inside.
load
xdotool type --window "$window" --delay 60 proj
narrowed() { view_shows projects && ! view_shows music; }
wait_for narrowed || fail "typing proj did not narrow the list to projects: $(cat "$(view_dump)")"
xdotool key --window "$window" Tab
inside() { view_shows shop && view_shows other; }
wait_for inside || fail "Tab did not look inside projects: $(cat "$(view_dump)")"

# By clicks: shop's row goes into it, "Open here" opens it.
click_view $(view_where shop)
in_shop() { ! view_shows other && view_shows shop; }
wait_for in_shop || fail "a click on shop did not go into it: $(cat "$(view_dump)")"
view_shows "No folders here" || fail "the empty folder shop does not say it holds no folders: $(cat "$(view_dump)")"
click_view $(view_where "Open here")
wait_for 20 task_page_shows || fail "Open here did not open shop on its task page: $(cat "$(view_dump)")"
wait_for 10 screenshot_shows_task_page "$work/task-page.png" || fail "the screenshot does not show the task page"
listed() { grep -q "\"$HOME/projects/shop\"" "$work/settings/recent.json" 2>/dev/null; }
wait_for 5 listed || fail "recent.json does not list shop: $(cat "$work/settings/recent.json" 2>/dev/null)"
wait_for 5 test -d "$HOME/projects/shop/.tessaloo" || fail "shop has no .tessaloo folder"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "foldersearch.sh: without a chooser, Load… opened the folder search, which found and opened the project by keys and clicks"
