#!/usr/bin/env bash
# Responsiveness of the program as a user runs it, beside alacritty and
# xterm, in one run under a virtual X server of its own at 1920 x 1080:
#   key -> changed pixels (XTest key presses, the screen polled with
#   XGetImage), Ctrl+C while `yes` runs, frames a second during `cat` of
#   100 MB (TESSALOO_STATS), idle CPU with 4 panes, resident memory with 1
#   empty pane and with 8 panes of 10,000 lines, and the wall time of that
#   `cat`. Prints one table with the ratios to alacritty.
# Then, in rounds (3 unless TESSALOO_BENCH_ROUNDS says), with the machine's
# load: the frames drawn in 10 s at rest with one pane focused and the CPU
# ticks over 30 s (with and without the statistics line) beside alacritty's; the time from launch to the mapped
# window and to the first frame beside alacritty's map time; and the time
# from a click on a recent project of 1 and of 16 panes (made by the run
# itself) to its first frame, with how many of its shells ran by then.
# Prints the min and median of each.
# Last (or alone), key -> pixels in a project of 50,000 files while it opens
# (its scan and code map running) with two busy loops a core beside it.
# $1 is a Release build folder holding tessaloo and tessaloo_shell; $2 is
# "all" (the default), "rest" (only the rounds of rest and start-up) or
# "opening" (only the keys while a big project opens) or "bigrest" (only the
# rest on a big project's task page).
set -uo pipefail
build=${1:?usage: responsive.sh <release build folder> [all|rest]}
part=${2:-all}
rounds=${TESSALOO_BENCH_ROUNDS:-3}
build=$(cd "$build" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tools=(Xvfb xdotool cc)
[[ $part == opening || $part == bigrest ]] || tools+=(alacritty xterm)
for tool in "${tools[@]}"; do
  command -v "$tool" >/dev/null || { echo "responsive.sh: $tool is missing (tools/bench installs it)" >&2; exit 1; }
done
[[ -x "$build/tessaloo" ]] || { echo "responsive.sh: $build/tessaloo is missing" >&2; exit 1; }

keys=50                # key presses timed
idle_seconds=30        # idle CPU is measured over this long
history_lines=10000    # lines printed into each of the 8 panes
width=1920 height=1080

work=$(mktemp -d)
started=()
xvfb_pid=""
cleanup() {
  for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
fail() { echo "responsive.sh: $*" >&2; exit 1; }

# The first display number whose lock file comes to name our server: one
# that another program holds, or took at the same moment, is given up.
for n in $(seq 300 360); do
  [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] || continue
  Xvfb ":$n" -screen 0 "${width}x${height}x24" -nolisten tcp >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$n"
  ours() { [[ "$(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock)" == "$xvfb_pid" ]] && xdotool getdisplaygeometry >/dev/null 2>&1; }
  for _ in $(seq 50); do ours && break; sleep 0.1; done
  ours && break
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=""
done
[[ -n "$xvfb_pid" ]] || fail "the X server did not start on any free display number"

cc -O2 -o "$work/keypixels" "$here/responsive/keypixels.c" -lX11 -lXtst || fail "the key timer did not build"
cc -O2 -o "$work/mapwait" "$here/responsive/mapwait.c" -lX11 || fail "the start-up timer did not build"
cc -O2 -o "$work/clickwait" "$here/responsive/clickwait.c" -lX11 -lXtst || fail "the click timer did not build"
big="$work/big.txt"
if [[ $part == all ]]; then
  half=$((50 * 1024 * 1024))
  { seq 1 100000000 | head -c "$half"; head -c $((half * 3 / 4 + 4096)) /dev/urandom | base64 -w 76 | head -c "$half"; } >"$big"
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_for() {  # wait_for [SECONDS] COMMAND... (ten seconds when left out)
  local seconds=10
  if [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
  for _ in $(seq $((seconds * 20))); do "$@" && return 0; sleep 0.05; done
  return 1
}
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null || echo 0; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# One line "ID NAME TICKS" per thread of process $1: the name the program
# gave it ("main" for the UI thread; an unnamed one has the program's).
thread_ticks() {
  local task stat name
  for task in /proc/"$1"/task/*; do
    stat=$(cat "$task/stat" 2>/dev/null) && name=$(cat "$task/comm" 2>/dev/null) || continue
    # The fields after the name, which may hold spaces: utime and stime are the 12th and 13th.
    [[ ${task##*/} == "$1" ]] && name="main"
    awk -v id="${task##*/}" -v name="${name// /_}" '{print id, name, $12 + $13}' <<<"${stat##*) }"
  done
}
# The threads of $1's two thread_ticks lists that used CPU between them, the busiest first.
thread_ticks_spent() {
  awk 'NR == FNR {before[$1] = $3; next} {spent = $3 - before[$1]; if (spent > 0) print spent, $2 "#" $1}' "$1" "$2" |
    sort -rn | awk '{printf "%s %s, ", $2, $1}' | sed 's/, $//'
}

# Starts one instance of a terminal kind; sets term_pid and term_window.
start_instance() {
  local kind=$1 log=$2
  case $kind in
    tessaloo | tessaloo-off)
      local dir="$work/$kind"
      rm -rf "$dir"
      mkdir -p "$dir/settings" "$dir/cwd" && mkdir -m 700 "$dir/runtime"
      [[ $kind == tessaloo-off ]] && printf 'gpu = "off"\n' >"$dir/settings/config.toml"
      (cd "$dir/cwd" && TESSALOO_DIR="$dir/settings" XDG_RUNTIME_DIR="$dir/runtime" TESSALOO_STATS=1 \
        TESSALOO_VIEW_DUMP="$dir/views.txt" SDL_VIDEODRIVER=x11 exec "$build/tessaloo") >"$log" 2>&1 &
      ;;
    alacritty) (cd "$work" && exec alacritty -e bash --norc --noprofile) >"$log" 2>&1 & ;;
    xterm) (cd "$work" && exec xterm -sl "$history_lines" -e bash --norc --noprofile) >"$log" 2>&1 & ;;
  esac
  term_pid=$!
  started+=("$term_pid")
  term_window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$term_pid" 2>/dev/null | head -n 1)
  [[ -n "$term_window" ]] || fail "$kind showed no window"
  xdotool windowmove "$term_window" 0 0 windowsize "$term_window" "$width" "$height" 2>/dev/null
  xdotool windowfocus --sync "$term_window" 2>/dev/null
  if [[ $kind == tessaloo* ]]; then
    # The program opens on its start page: its pane comes with a project,
    # reached as a user reaches it (Load…, then the terminals).
    window=$term_window
    view_dump_file="$dir/views.txt"
    open_project_by_load "$dir/cwd"
    show_terminals
    wait_for 20 shell_session_ready "$term_pid" || fail "$kind: the project started no shell"
  fi
  sleep 2  # the shell's first prompt
}
stop_instance() { kill "$1" 2>/dev/null; wait "$1" 2>/dev/null; }
# The session of the newest shell under a terminal (each pane's shell leads one).
# The program's panes run each shell under a keeper of its own, a child of
# the program; the terminals run theirs as children.
shell_session() {
  local child shell session=""
  for child in $(pgrep -P "$1"); do
    shell=$(pgrep -P "$child" | tail -n 1)
    [[ -n "$shell" ]] && session=$(ps -o sid= -p "$shell" | tr -d ' ')
  done
  [[ -n "$session" ]] || session=$(pgrep -P "$1" | tail -n 1)
  echo "$session"
}
shell_session_ready() { local child; for child in $(pgrep -P "$1"); do pgrep -P "$child" >/dev/null && return 0; done; return 1; }
running_in() { pgrep -x -s "$1" "$2" >/dev/null; }
type_line() { xdotool type --delay 2 "$1"; xdotool key Return; }

# The end-to-end scripts' helpers click the program as a user does.
name=responsive.sh
window=""
source "$here/../tests/e2e/lib/start.sh"
source "$here/../tests/e2e/lib/project.sh"

declare -A result
measure_kind() {
  local kind=$1 log="$work/$1.log"

  # One instance: memory at rest, keys, Ctrl+C, cat.
  start_instance "$kind" "$log"
  local pid=$term_pid window=$term_window session
  session=$(shell_session "$pid")
  [[ -n "$session" ]] || fail "$kind runs no shell"
  sleep 1
  result[$kind,rss1]=$(($(rss_kb "$pid") / 1024))
  read -r result[$kind,key50] result[$kind,key90] _ < <("$work/keypixels" "$window" "$keys") ||
    fail "$kind: the key timer failed"
  xdotool key --repeat $((keys + 1)) --delay 2 BackSpace
  sleep 0.5

  type_line "yes"
  wait_for 10 running_in "$session" yes || fail "$kind: yes did not start"
  sleep 1
  local start ended back
  # The end of `yes` is watched beside the typing of the next command.
  rm -f "$work/yes-ended"
  (while running_in "$session" yes; do sleep 0.001; done; now_ms >"$work/yes-ended") &
  local watcher=$!
  start=$(now_ms)
  xdotool key ctrl+c
  type_line "touch $work/back-$kind"
  wait_for 10 test -e "$work/back-$kind" || fail "$kind: the prompt did not come back"
  back=$(now_ms)
  wait "$watcher"
  ended=$(cat "$work/yes-ended")
  result[$kind,yes]=$((ended - start))
  result[$kind,prompt]=$((back - start))
  sleep 1

  local lines_before
  lines_before=$(wc -l <"$log")
  type_line "/bin/cat $big"  # the program, not a shell's own cat
  start=$(now_ms)
  wait_for 10 running_in "$session" cat || fail "$kind: cat did not start"
  while running_in "$session" cat; do sleep 0.01; done
  ended=$(now_ms)
  result[$kind,cat]=$(awk -v ms=$((ended - start)) 'BEGIN {printf "%.1f", ms / 1000}')
  result[$kind,fps]=$(tail -n +$((lines_before + 1)) "$log" |
    awk '/^stats: / {n++; sum += $2} END {if (n > 1) printf "%.0f", sum / n; else print "-"}')
  stop_instance "$pid"

  # Four panes at rest, the window focused.
  local pids=()
  if [[ $kind == tessaloo* ]]; then
    start_instance "$kind" "$log"
    pids=("$term_pid")
    for _ in 1 2 3; do xdotool key ctrl+shift+n; sleep 1; done
  else
    for _ in 1 2 3 4; do start_instance "$kind" "$log"; pids+=("$term_pid"); done
  fi
  sleep 3
  local before=0 after=0 p
  for p in "${pids[@]}"; do before=$((before + $(cpu_ticks "$p"))); done
  sleep "$idle_seconds"
  for p in "${pids[@]}"; do after=$((after + $(cpu_ticks "$p"))); done
  result[$kind,idle]=$(awk -v t=$((after - before)) -v hz="$(getconf CLK_TCK)" -v s="$idle_seconds" \
    'BEGIN {printf "%.2f", 100 * t / hz / s}')
  for p in "${pids[@]}"; do stop_instance "$p"; done

  # Eight panes of 10,000 lines each.
  pids=()
  local i
  for i in 1 2 3 4 5 6 7 8; do
    if [[ $kind == tessaloo* ]]; then
      if ((i == 1)); then start_instance "$kind" "$log"; pids=("$term_pid"); else xdotool key ctrl+shift+n; sleep 1.5; fi
    else
      start_instance "$kind" "$log"
      pids+=("$term_pid")
    fi
    type_line "seq $history_lines"
    sleep 1
  done
  sleep 3
  local total=0
  for p in "${pids[@]}"; do total=$((total + $(rss_kb "$p"))); done
  result[$kind,rss8]=$((total / 1024))
  for p in "${pids[@]}"; do stop_instance "$p"; done
  echo "responsive.sh: $kind measured" >&2
}

kinds=(tessaloo tessaloo-off alacritty xterm)
if [[ $part == all ]]; then
  for kind in "${kinds[@]}"; do measure_kind "$kind"; done
  grep -h "tessaloo: " "$work/tessaloo.log" | head -n 1 >&2
fi

ratio() {  # the value and its ratio to alacritty's
  awk -v v="$1" -v a="$2" 'BEGIN {
    if (v == "-" || a == "-" ) { printf "%s", v; exit }
    if (a + 0 == 0) { printf "%s", v; exit }
    printf "%s (%.2fx)", v, v / a }'
}
rows=(key50 "key -> pixels, median (ms)" key90 "key -> pixels, p90 (ms)" yes "Ctrl+C -> yes ended (ms)"
  prompt "Ctrl+C -> next command run (ms)" fps "frames a second during cat 100 MB" idle "idle CPU, 4 panes (% of a core)"
  rss1 "resident memory, 1 empty pane (MB)" rss8 "resident memory, 8 panes x 10,000 lines (MB)"
  cat "cat 100 MB, wall time (s)")
if [[ $part == all ]]; then
printf '\n%-46s' ""
for kind in "${kinds[@]}"; do printf '%-20s' "$kind"; done
printf '\n'
for ((r = 0; r < ${#rows[@]}; r += 2)); do
  key=${rows[r]}
  printf '%-46s' "${rows[r + 1]}"
  for kind in "${kinds[@]}"; do printf '%-20s' "$(ratio "${result[$kind,$key]:--}" "${result[alacritty,$key]:--}")"; done
  printf '\n'
done
fi

# Rest and start-up, in rounds. The program is reached as a user reaches
# it, through the start page.
view_dump_file=""
rest_seconds=10
home="$work/rest"
mkdir -p "$home/settings" "$home/home" "$home/one" "$home/sixteen" && mkdir -p -m 700 "$home/runtime"
export TESSALOO_VIEW_DUMP="$home/views.txt"
app_pid=""
# Launches the program with the start-up timer: sets app_pid, window,
# map_ms and first_ms (the first built frame writes the views' dump).
launch_tessaloo() {  # "quiet" as $1: without the statistics line, which wakes the program each second
  rm -f "$TESSALOO_VIEW_DUMP"
  local stats=(TESSALOO_STATS=1)
  [[ ${1:-} == quiet ]] && stats=()
  (cd "$home" && env HOME="$home/home" TESSALOO_DIR="$home/settings" XDG_RUNTIME_DIR="$home/runtime" "${stats[@]}" \
    SDL_VIDEODRIVER=x11 "$work/mapwait" "$home/start.txt" "$TESSALOO_VIEW_DUMP" "$build/tessaloo") >>"$home/app.log" 2>&1 ||
    fail "tessaloo showed no window or frame"
  read -r map_ms first_ms app_pid <"$home/start.txt"
  started+=("$app_pid")
  window=$(xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1)
  [[ -n "$window" ]] || fail "tessaloo's window is not found"
  xdotool windowfocus --sync "$window" 2>/dev/null
}
stop_orphan() {  # the timer's child is not this shell's: wait until it is gone
  kill "$1" 2>/dev/null
  gone() { ! kill -0 "$1" 2>/dev/null; }
  wait_for 10 gone "$1" || kill -9 "$1" 2>/dev/null
}
shells() {  # the panes' shells: each runs under its keeper, a child of the program
  local keeper n=0
  for keeper in $(pgrep -P "$app_pid"); do n=$((n + $(pgrep -c -P "$keeper"))); done
  echo "$n"
}
# Clicks the start page's recent entry NAME: sets open_ms (click to the
# first frame of the project's page) and shells_then (its shells running at
# that frame), then waits for WANT shells.
open_timed() {
  local want=$2
  wait_for 20 view_shows "$1" || fail "the start page lists no $1: $(cat "$TESSALOO_VIEW_DUMP")"
  local X Y WIDTH HEIGHT SCREEN WINDOW x y
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r x y <<<"$(view_where "$1")"
  xdotool mousemove $((X + x)) $((Y + y))
  sleep 0.2
  # The click and the watch for the task page in one small program: timed
  # from xdotool's start and with a grep at each look, the figure held some
  # 35 ms of the timer's own.
  open_ms=$("$work/clickwait" "$TESSALOO_VIEW_DUMP" Auto Recent) || fail "the click on $1 opened no task page"
  shells_then=$(shells)
  has_shells() { (($(shells) >= want)); }
  wait_for 30 has_shells || fail "$1 did not start $want shells (runs $(shells))"
}
stats_lines() { grep -c '^stats: ' "$home/app.log"; }
# Two seconds in a row without a frame, among the lines written after line $1.
quiet_second() { (($(grep '^stats: ' "$home/app.log" | tail -n +$(($1 + 1)) | tail -n 2 | grep -c '^stats: 0 draws') == 2)); }

# make_big_project PATH: 500 folders of 100 files, a tenth Python with
# imports and the rest text, committed to a repository of its own.
make_big_project() {
  local project=$1
  python3 - "$project" <<'MAKE'
import os, sys
root = sys.argv[1]
for d in range(500):
    folder = os.path.join(root, f"pkg{d}")
    os.makedirs(folder, exist_ok=True)
    for f in range(100):
        if f % 10 == 0:
            text = f"import os\nfrom pkg{(d + 1) % 500} import m{f}\n\ndef run_{f}():\n    return {f}\n"
            name = f"m{f}.py"
        else:
            text = f"line {d} {f}\n" * 4
            name = f"note{f}.txt"
        with open(os.path.join(folder, name), "w") as out:
            out.write(text)
MAKE
  (cd "$project" && git init -q && git add -A && git -c user.name=bench -c user.email=bench@example.test commit -qm files) ||
    fail "the big project's repository was not made"
}

# Frames and CPU ticks at rest on the task page of a 50,000-file project,
# the page it opens on, once its scan and code map are done.
measure_big_rest() {
  local saved_home=$home
  home="$work/bigrest"
  mkdir -p "$home/settings" "$home/home" && mkdir -p -m 700 "$home/runtime"
  make_big_project "$home/big"
  launch_tessaloo
  open_project_by_load "$home/big"
  local shown
  shown=$(stats_lines)
  wait_for 60 quiet_second "$shown" || echo "responsive.sh: the big project's page did not come to rest: $(grep '^stats: ' "$home/app.log" | tail -n 1)" >&2
  local before frames ticks
  before=$(stats_lines)
  sleep "$rest_seconds"
  frames=$(grep '^stats: ' "$home/app.log" | tail -n +$((before + 1)) | awk '{sum += $2} END {print sum + 0}')
  stop_orphan "$app_pid"
  # Ticks without the statistics line, which wakes the program each second.
  launch_tessaloo quiet
  open_timed big 0
  sleep 20  # past the scan, the code map and the caret's blinking
  ticks=$(cpu_ticks "$app_pid")
  thread_ticks "$app_pid" >"$work/threads-before.txt"
  sleep "$idle_seconds"
  ticks=$(($(cpu_ticks "$app_pid") - ticks))
  thread_ticks "$app_pid" >"$work/threads-after.txt"
  stop_orphan "$app_pid"
  printf '\nat rest on the task page of a 50,000-file project (goal: 0 frames, at most 2 ticks)\n'
  printf '%-60s%s\n' "frames drawn in ${rest_seconds} s" "$frames"
  printf '%-60s%s\n' "CPU ticks in ${idle_seconds} s, without the statistics line" "$ticks"
  printf '%-60s%s\n' "the threads that spent them" \
    "$(thread_ticks_spent "$work/threads-before.txt" "$work/threads-after.txt")"
  home=$saved_home
}

# Key -> pixels in the pane of a 50,000-file repository while it opens, with
# the machine loaded by two busy loops a core. The goal: the 99th percentile
# under 50 ms.
opening_keys=200
measure_opening() {
  local saved_home=$home
  home="$work/opening"
  mkdir -p "$home/settings" "$home/home" && mkdir -p -m 700 "$home/runtime"
  local project="$home/big"
  make_big_project "$project"
  local burners=() burner
  for _ in $(seq $(($(nproc) * 2))); do
    (while :; do :; done) &
    burners+=($!)
    started+=($!)
  done
  sleep 2
  local load_then
  load_then=$(cut -d ' ' -f 1 /proc/loadavg)
  launch_tessaloo
  open_project_by_load "$project"
  show_terminals
  has_shell() { (($(shells) >= 1)); }
  wait_for 30 has_shell || fail "the big project started no shell"
  xdotool windowfocus --sync "$window" 2>/dev/null
  local median p90 p99
  read -r median p90 p99 < <("$work/keypixels" "$window" "$opening_keys" erase) || fail "the key timer failed while the project opened"
  for burner in "${burners[@]}"; do kill "$burner" 2>/dev/null; done
  stop_orphan "$app_pid"
  printf '\nkeys while a 50,000-file project opens (%s keys, load %s at the start, goal: p99 under 50 ms)\n' \
    "$opening_keys" "$load_then"
  printf '%-60s%s / %s / %s\n' "key -> pixels, median / p90 / p99 (ms)" "$median" "$p90" "$p99"
  home=$saved_home
}
if [[ $part == opening ]]; then
  measure_opening
  exit 0
fi
if [[ $part == bigrest ]]; then
  measure_big_rest
  exit 0
fi

# The two projects: one pane, and sixteen, saved by the program itself.
launch_tessaloo
open_project_by_load "$home/one"
show_terminals
has_one() { (($(shells) >= 1)); }
wait_for 20 has_one || fail "the project one started no shell"
load_another_project "$home/sixteen"
show_terminals
for _ in $(seq 15); do xdotool key --window "$window" ctrl+shift+n; sleep 0.3; done
has_sixteen() { (($(shells) >= 16)); }
wait_for 30 has_sixteen || fail "sixteen panes did not start (runs $(shells))"
saved_sixteen() { (($(grep -o '"dir"' "$home/sixteen/.tessaloo/workspace.json" 2>/dev/null | wc -l) >= 16)); }
wait_for 20 saved_sixteen || fail "the sixteen panes were not saved: $(head -c 600 "$home/sixteen/.tessaloo/workspace.json" 2>/dev/null)"
stop_orphan "$app_pid"

declare -A rounds_of
note() { rounds_of[$1]+="$2 "; }
load_before=$(cut -d ' ' -f 1-3 /proc/loadavg)
for round in $(seq "$rounds"); do
  # Start-up and the project of one pane, then that pane at rest.
  launch_tessaloo
  note start_map "$map_ms"; note start_first "$first_ms"
  open_timed one 1
  note open1 "$open_ms"; note open1_shells "$shells_then"
  show_terminals
  xdotool windowfocus --sync "$window" 2>/dev/null
  shown=$(stats_lines)  # the terminals show: only the seconds after count
  # Seconds without a frame, waited for a while: a window that never rests is measured as it is.
  wait_for 20 quiet_second "$shown" || echo "responsive.sh: tessaloo did not come to rest: $(grep '^stats: ' "$home/app.log" | tail -n 1)" >&2
  before=$(stats_lines)
  sleep "$rest_seconds"
  note rest_frames "$(grep '^stats: ' "$home/app.log" | tail -n +$((before + 1)) | awk '{sum += $2} END {print sum + 0}')"
  ticks=$(cpu_ticks "$app_pid")
  sleep "$idle_seconds"
  note rest_ticks $(($(cpu_ticks "$app_pid") - ticks))
  stop_orphan "$app_pid"
  # The same rest without the statistics line: what a user's program spends.
  launch_tessaloo quiet
  open_timed one 1
  show_terminals
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 8  # past the marker's few seconds of moving after the last output
  ticks=$(cpu_ticks "$app_pid")
  sleep "$idle_seconds"
  note quiet_ticks $(($(cpu_ticks "$app_pid") - ticks))
  stop_orphan "$app_pid"

  launch_tessaloo
  open_timed sixteen 16
  note open16 "$open_ms"; note open16_shells "$shells_then"
  stop_orphan "$app_pid"

  peer_started() { (cd "$work" && "$work/mapwait" "$work/alacritty.txt" - alacritty -e bash --norc --noprofile) >>"$work/alacritty.log" 2>&1; }
  # alacritty now and then fails at start under the virtual server: once more then.
  if peer_started || { [[ -s "$work/alacritty.txt" ]] && read -r _ _ peer <"$work/alacritty.txt" && stop_orphan "$peer"; peer_started; }; then
    read -r map_ms _ peer <"$work/alacritty.txt"
    started+=("$peer")
    note peer_map "$map_ms"
    peer_window=$(xdotool search --onlyvisible --pid "$peer" 2>/dev/null | head -n 1)
    xdotool windowfocus --sync "$peer_window" 2>/dev/null
    sleep 3
    ticks=$(cpu_ticks "$peer")
    sleep "$idle_seconds"
    note peer_ticks $(($(cpu_ticks "$peer") - ticks))
    stop_orphan "$peer"
  else
    # This round has no peer figures; the others still count.
    echo "responsive.sh: alacritty showed no window this round: $(tail -n 3 "$work/alacritty.log" | tr '\n' ' ')" >&2
    [[ -s "$work/alacritty.txt" ]] && read -r _ _ peer <"$work/alacritty.txt" && stop_orphan "$peer"
  fi
  echo "responsive.sh: round $round of rest and start-up measured" >&2
done

min_median() {  # the min and median of the values
  tr ' ' '\n' <<<"$1" | grep . | sort -n | awk '{v[NR] = $1} END {if (NR) printf "%s / %s", v[1], v[int((NR + 1) / 2)]; else print "-"}'
}
printf '\nrest and start-up, %s rounds, min / median (load before: %s, after: %s)\n' "$rounds" "$load_before" \
  "$(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-60s%-24s%-24s\n' "" tessaloo alacritty
printf '%-60s%-24s%-24s\n' "frames drawn in ${rest_seconds} s at rest, 1 pane focused" "$(min_median "${rounds_of[rest_frames]}")" "-"
printf '%-60s%-24s%-24s\n' "CPU ticks in ${idle_seconds} s at rest, 1 pane focused" "$(min_median "${rounds_of[rest_ticks]}")" \
  "$(min_median "${rounds_of[peer_ticks]}")"
printf '%-60s%-24s%-24s\n' "  the same without the statistics line" "$(min_median "${rounds_of[quiet_ticks]}")" \
  "$(min_median "${rounds_of[peer_ticks]}")"
printf '%-60s%-24s%-24s\n' "launch -> mapped window (ms)" "$(min_median "${rounds_of[start_map]}")" "$(min_median "${rounds_of[peer_map]}")"
printf '%-60s%-24s%-24s\n' "launch -> first frame, start page (ms)" "$(min_median "${rounds_of[start_first]}")" "-"
printf '%-60s%-24s%-24s\n' "click on a 1-pane project -> its first frame (ms)" "$(min_median "${rounds_of[open1]}")" "-"
printf '%-60s%-24s%-24s\n' "  its shells running when that frame was seen" "$(min_median "${rounds_of[open1_shells]}")" "-"
printf '%-60s%-24s%-24s\n' "click on a 16-pane project -> its first frame (ms)" "$(min_median "${rounds_of[open16]}")" "-"
printf '%-60s%-24s%-24s\n' "  its shells running when that frame was seen" "$(min_median "${rounds_of[open16_shells]}")" "-"
printf 'each round: frames at rest %s; ticks at rest %s, without statistics %s (alacritty %s)\n' \
  "${rounds_of[rest_frames]}" "${rounds_of[rest_ticks]}" "${rounds_of[quiet_ticks]}" "${rounds_of[peer_ticks]:-}"

[[ $part == all ]] && measure_big_rest
[[ $part == all ]] && measure_opening
