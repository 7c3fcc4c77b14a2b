#!/usr/bin/env bash
# A quit ends every process a running service started, ten quits in a row.
# Each time, from an empty settings folder under a virtual X server: a
# project whose dev script starts children in sessions of their own
# (setsid), a child of its own with a child of that, and a long sleep opens
# by the start page's Load…, Run on its App row starts `npm run dev` (the row reads
# Running, every child is up), and the main menu's "Quit tessaloo" ends the
# program. By the time the program has gone, no process it started is left:
# each is found by a mark in its environment that only this run's program
# and what it started carry.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: quitall.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "quitall.sh: $program is missing" >&2; exit 1; }

name=quitall.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v npm >/dev/null || fail "npm is missing"
command -v setsid >/dev/null || fail "setsid is missing"
start_xvfb 291 300 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

readonly quits=10
readonly own_sessions=4  # each setsid child may be missed on its own
readonly children=$(( own_sessions + 2 ))  # and the child and its own child

# marked MARK: the live processes whose environment carries MARK, one
# "pid command line" a line. A process that ended but was not reaped yet
# counts as gone. Each file is read whole, with no pipe that could end early.
marked() {
  local mark=$1 entry environ stat
  for entry in /proc/[0-9]*; do
    environ=$(tr '\0' '\n' 2>/dev/null <"$entry/environ") || continue
    [[ $'\n'$environ$'\n' == *$'\n'"QUITALL_MARK=$mark"$'\n'* ]] || continue
    stat=$(cat 2>/dev/null <"$entry/stat") || continue
    [[ -n $stat && ${stat##*) } != Z* ]] || continue
    printf '%s %s\n' "${entry#/proc/}" "$(tr '\0' ' ' 2>/dev/null <"$entry/cmdline")"
  done
}

# end_left LIST: kills the processes a failed round left, so that none
# outlives this script.
end_left() {
  local pid
  for pid in $(cut -d' ' -f1 <<<"$1"); do kill -9 "$pid" 2>/dev/null; done
}

# The dev script: each child writes its id once up, the setsid children to
# one file, the child and its own child to a file each.
script=''
for (( i = 0; i < own_sessions; i++ )); do
  script+='setsid sh -c '"'"'echo $$ >>up-setsid; exec sleep 1000'"'"' & '
done
script+='sh -c '"'"'sh -c "echo \$\$ >up-grandchild; exec sleep 1000" & echo $$ >up-child; wait'"'"' & '
script+='exec sleep 1000'

for (( round = 1; round <= quits; round++ )); do
  project="$work/shop-$round"
  mkdir -p "$project"
  node -e 'console.log(JSON.stringify({ name: "shop", scripts: { dev: process.argv[1] } }))' "$script" \
    >"$project/package.json" || fail "round $round: no package.json written"
  export TESSALOO_DIR="$work/settings-$round" TESSALOO_VIEW_DUMP="$work/views-$round.txt"
  export QUITALL_MARK="$$-$round"
  mkdir -p "$TESSALOO_DIR"
  start_program
  open_project_by_load "$project"
  listed() { view_shows "App" && view_shows "Run"; }
  wait_for 20 listed || fail "round $round: the project page does not list the App: $(cat "$(view_dump)")"
  click_view $(view_where "Run")
  wait_for 20 view_shows "Running" || fail "round $round: Run did not show Running: $(cat "$(view_dump)")"
  all_up() {
    local sessions
    sessions=$(wc -l 2>/dev/null <"$project/up-setsid")
    [[ -s "$project/up-child" && -s "$project/up-grandchild" ]] && (( ${sessions:-0} == own_sessions ))
  }
  wait_for 20 all_up || fail "round $round: the dev script's children did not all start"
  up=$(marked "$QUITALL_MARK" | grep -c ' sleep 1000')
  (( up >= children )) || fail "round $round: only $up of the service's sleeps run: $(marked "$QUITALL_MARK")"
  quit_from_menu
  left=$(marked "$QUITALL_MARK")
  if [[ -n $left ]]; then
    end_left "$left"
    fail "round $round: processes the program started outlived its quit: $left"
  fi
done

echo "quitall.sh: $quits quits in a row each ended every process the running service had started"
