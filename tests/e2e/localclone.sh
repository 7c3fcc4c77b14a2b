#!/usr/bin/env bash
# A first start under a virtual X server, from an empty settings folder:
# the start page's "Clone…" clones a bare repository on this machine, first
# by its folder's whole path, then by its file:// address, each opening as
# the project with the repository's file in it.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: localclone.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "localclone.sh: $program is missing" >&2; exit 1; }

name=localclone.sh
source "$(dirname "$0")/lib/run.sh"
command -v git >/dev/null || fail "git is missing (tools/setup installs it)"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 241 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere" "$work/home"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=t GIT_AUTHOR_EMAIL=t@example.com GIT_COMMITTER_NAME=t \
  GIT_COMMITTER_EMAIL=t@example.com
unset TESSALOO_STATS GIT_ASKPASS SSH_ASKPASS

# A bare repository holding one file.
git init -q "$work/seed" && printf 'sold\n' >"$work/seed/shop.txt" &&
  git -C "$work/seed" add shop.txt && git -C "$work/seed" commit -q -m seed &&
  git clone -q --bare "$work/seed" "$work/repos/shop.git" || fail "the bare repository could not be made"

source "$(dirname "$0")/lib/program.sh"
[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"

# clone_by ADDRESS FOLDER: Clone… with ADDRESS, which makes $HOME/FOLDER and opens it.
clone_by() {
  local address=$1 folder=$2
  wait_for 20 view_shows "Clone…" || fail "the start page offers no Clone…: $(cat "$(view_dump)" 2>/dev/null)"
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "Clone…")
    wait_for 5 view_shows "Clone a repository" && break
  done
  view_shows "Clone a repository" || fail "Clone… opened no form: $(cat "$(view_dump)")"
  # The address field has the focus; the folder name follows the address.
  xdotool type --delay 20 "$address"
  wait_for 10 view_shows "Clone" || fail "the form offers no Clone: $(cat "$(view_dump)")"
  view_shows "Use an https, ssh:// or git@host:path address" && fail "the form refused $address: $(cat "$(view_dump)")"
  click_view $(view_where "Clone")
  wait_for 30 task_page_shows || fail "the clone of $address did not open as the project: $(cat "$(view_dump)")"
  [[ "$(cat "$HOME/$folder/shop.txt" 2>/dev/null)" == "sold" ]] || fail "the clone of $address holds no shop.txt"
}

start_program
clone_by "$work/repos/shop.git" shop
quit_from_menu

# Again from the start page, by the file:// address, into a folder of another name.
mv "$HOME/shop" "$HOME/first-shop"
start_program
wait_for 20 view_shows "Recent" || fail "the start page did not show again: $(cat "$(view_dump)")"
clone_by "file://$work/repos/shop.git" shop
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "localclone.sh: Clone… cloned a repository on this machine by its path and by its file:// address, and opened each"
