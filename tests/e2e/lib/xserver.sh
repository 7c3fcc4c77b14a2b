# Sourced by the end-to-end scripts: a virtual X server of the script's own.
#
# start_xvfb FIRST LAST LOG starts Xvfb (1280x800, 24 bits) on the first free
# display number in FIRST..LAST, exports DISPLAY, sets xvfb_pid (the caller
# stops it) and waits until the server answers. A number another script took
# at the same moment is given up for the next one. On failure it returns 1
# with the reason in xvfb_problem.
start_xvfb() {
  local first=$1 last=$2 log=$3 n
  xvfb_problem="no free display number"
  for n in $(seq "$first" "$last"); do
    [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] || continue
    Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      # The lock file names the server that holds the number: ours, or the
      # one that took it first (then ours ends).
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if [[ "$(tr -d ' \n' 2>/dev/null </tmp/.X$n-lock)" == "$xvfb_pid" ]] &&
         xdotool getdisplaygeometry >/dev/null 2>&1; then
        return 0
      fi
      sleep 0.1
    done
    if kill -0 "$xvfb_pid" 2>/dev/null; then
      kill "$xvfb_pid" 2>/dev/null
      wait "$xvfb_pid" 2>/dev/null
      xvfb_problem="the X server did not start"
      return 1
    fi
    wait "$xvfb_pid" 2>/dev/null
  done
  xvfb_pid=""
  return 1
}

# find_window SECONDS NAME [xdotool search options]: the first window whose
# name matches, looked for again and again until it shows. A window that
# goes while xdotool reads it (wine makes and drops some at start) ends that
# one search with an X error, not the wait.
find_window() {
  local seconds=$1 pattern=$2 found=""
  shift 2
  local deadline=$((SECONDS + seconds))
  while (( SECONDS < deadline )); do
    found=$(xdotool search "$@" --name "$pattern" 2>/dev/null | head -n 1)
    [[ -n "$found" ]] && { printf '%s\n' "$found"; return 0; }
    sleep 0.2
  done
  return 1
}
