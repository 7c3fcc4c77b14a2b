#!/usr/bin/env bash
# A running service ends with the program, however the program ends. Three
# times, each from an empty settings folder under a virtual X server: a
# project whose package.json's dev script starts a child in a session of
# its own (setsid) opens by the start page's Load…, Run on its App row
# starts `npm run dev` (the row reads Running), and the program is ended:
# by the main menu's "Quit tessaloo", by SIGTERM and by kill -9. After a
# quit or a SIGTERM the child has gone by the time the program has (the
# quit stops the services before it returns); after kill -9 it goes within
# seconds, though nothing of the program ran.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: serviceend.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "serviceend.sh: $program is missing" >&2; exit 1; }

name=serviceend.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v npm >/dev/null || fail "npm is missing"
start_xvfb 281 290 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

# A process that ended but was not reaped yet counts as gone.
alive() { [[ -r /proc/$1/stat ]] && ! sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | grep -q '^Z'; }
gone_now() { ! alive "$1"; }

# run_then_end WAY: a fresh project and settings folder, its App run from
# its row, then the program ended that way; sets `child` to the id of the
# service's setsid child.
run_then_end() {
  local way=$1
  project="$work/shop-$way"
  mkdir -p "$project"
  printf '%s\n' '{ "name": "shop", "scripts": { "dev": "setsid sh -c '"'"'echo $$ >child; exec sleep 300'"'"' & exec sleep 300" } }' \
    >"$project/package.json"
  export TESSALOO_DIR="$work/settings-$way" TESSALOO_VIEW_DUMP="$work/views-$way.txt"
  mkdir -p "$TESSALOO_DIR"
  start_program
  open_project_by_load "$project"
  listed() { view_shows "App" && view_shows "Run"; }
  wait_for 20 listed || fail "$way: the project page does not list the App: $(cat "$(view_dump)")"
  click_view $(view_where "Run")
  wait_for 20 view_shows "Running" || fail "$way: Run did not show Running: $(cat "$(view_dump)")"
  started() { [[ -s "$project/child" ]]; }
  wait_for 20 started || fail "$way: the dev script's setsid child did not start"
  child=$(cat "$project/child")
  alive "$child" || fail "$way: the setsid child $child is not running"
  case $way in
    quit) quit_from_menu ;;
    term | kill)
      local signal=TERM
      [[ $way == kill ]] && signal=KILL
      kill -s "$signal" "$app_pid"
      ended() { ! kill -0 "$app_pid" 2>/dev/null; }
      wait_for 20 ended || fail "$way: the program did not end on SIG$signal"
      wait "$app_pid"
      local status=$?
      app_pid=""
      [[ $way == term ]] && (( status != 0 )) && fail "term: the program ended with status $status on SIGTERM"
      ;;
  esac
}

for way in quit term; do
  run_then_end "$way"
  gone_now "$child" || fail "$way: the service's setsid child $child outlived the program"
done

run_then_end kill
wait_for 10 gone_now "$child" || fail "kill: the service's setsid child $child outlived the program killed with -9"

echo "serviceend.sh: a service's setsid child was gone once the program had quit, once it had ended on SIGTERM, and within seconds of a kill -9"
