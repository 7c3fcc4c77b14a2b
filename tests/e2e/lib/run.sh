# Sourced by the end-to-end scripts once `name` holds the script's name: a
# work folder that goes at the end with the program (app_pid) and the X
# server (xvfb_pid) the script started, fail() that says why (with the end
# of the program's log, $work/app.log, when there is one), and the
# sanitizers' options for the programs run.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  if [[ -n "${TESSALOO_E2E_KEEP:-}" ]]; then echo "kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

fail() {
  echo "$name: $*" >&2
  [[ -f "$work/app.log" ]] && tail -n 20 "$work/app.log" >&2
  exit 1
}

# The program writes its hooks into the coding agents' settings in the home
# folder: the scripts run it in a home of their own, never the user's.
export HOME="$work/home"
mkdir -p "$HOME"
unset CLAUDE_CONFIG_DIR CODEX_HOME

# Leaks are the unit tests' to find: at the program's exit the leak checker
# stops every thread, and a pane's reader thread ending at that moment can
# crash the checker itself, failing a run that did nothing wrong.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# find_shell sets shell_pid to a pane's tessaloo_shell. Each pane's program
# runs under the pane's keeper, a child of the program.
shell_pid=""
find_shell() {
  local keeper
  for keeper in $(pgrep -P "$app_pid"); do
    shell_pid=$(pgrep -P "$keeper" -f tessaloo_shell | head -n 1)
    [[ -n "$shell_pid" ]] && return 0
  done
  return 1
}

# wait_for [SECONDS] COMMAND...: true once the command succeeds, polled every
# tenth of a second for SECONDS (ten when left out).
wait_for() {
  local seconds=10
  if [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi
  local _try
  for _try in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# The program prints a statistics line each second ("stats: N draws, ...").
# most_draws: the most frames drawn in a second over the next 3 seconds.
most_draws() {
  local seen
  seen=$(grep -c '^stats: ' "$work/app.log")
  sleep 3
  tail -n +$((seen + 1)) "$work/app.log" | sed -n 's/^stats: \([0-9]*\) draws.*/\1/p' | sort -n | tail -n 1
}
# draws_at_rest: once a second has drawn nothing (waited for up to 20
# seconds: a loaded machine finishes the last animation late), the most
# frames drawn in a second over the next 3 seconds; empty when no quiet
# second came.
last_second_quiet() { grep '^stats: ' "$work/app.log" | tail -n 1 | grep -q '^stats: 0 draws'; }
draws_at_rest() {
  wait_for 20 last_second_quiet || return 0
  most_draws
}

# press_close WINDOW: Alt+F4 in the window. Sent to a window, the key-up can
# find it gone (it has just closed) and be lost: the X server then holds the
# keys down and repeats them into whatever window comes next. They are let
# go here.
press_close() {
  xdotool key --window "$1" alt+F4 2>/dev/null
  xdotool keyup alt+F4 2>/dev/null
}
