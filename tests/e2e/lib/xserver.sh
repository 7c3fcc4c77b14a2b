# Sourced by the end-to-end scripts: a virtual X server of the script's own.
#
# start_xvfb FIRST LAST LOG starts Xvfb (1280x800, 24 bits) on the first free
# display number in FIRST..LAST, exports DISPLAY, sets xvfb_pid (the caller
# stops it) and waits until the server answers. On failure it returns 1 with
# the reason in xvfb_problem.
start_xvfb() {
  local first=$1 last=$2 log=$3 n display=""
  for n in $(seq "$first" "$last"); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then display=$n; break; fi
  done
  if [[ -z "$display" ]]; then
    xvfb_problem="no free display number"
    return 1
  fi
  Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >"$log" 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$display"
  for _ in $(seq 50); do
    xdotool getdisplaygeometry >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  xvfb_problem="the X server did not start"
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
