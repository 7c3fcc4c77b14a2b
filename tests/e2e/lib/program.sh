# Sourced by the end-to-end scripts that start and stop the program more
# than once, after lib/run.sh: start_program starts $program from
# $work/elsewhere with its log in $work/app.log and waits for its window
# ($window); stop_program closes it with Alt+F4 and fails unless it ends
# with status 0.
start_program() {
  cd "$work/elsewhere" || fail "no folder to start in"
  "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null
  sleep 1
}

stop_program() {
  xdotool key --window "$window" alt+F4 2>/dev/null
  gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  wait_for 20 gone || fail "the program did not answer the close request within 20 s"
  wait "$app_pid"
  local status=$?
  app_pid=""
  (( status == 0 )) || fail "the program ended with status $status"
}
