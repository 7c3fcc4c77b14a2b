# Sourced by the wine scripts once lib/run.sh and lib/xserver.sh are in:
# Windows paths for the work folder, and closing the window by Alt+F4.

# wine sees the work folder under its Z: drive.
windows_path() { echo "Z:${1//\//\\}"; }

# close_by_alt_f4 ends the program (its config says close = "quit") and
# fails unless it ends. On a loaded machine a key sent while wine is still
# handing the window its focus is lost, so it is sent again, up to three
# times, each time the program is still running ten seconds on.
close_by_alt_f4() {
  local try
  gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  for try in 1 2 3; do
    xdotool windowmap --sync "$window" 2>/dev/null
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key alt+F4
    wait_for 10 gone && break
  done
  gone || fail "Alt+F4 did not end the program"
  app_pid=""
}
