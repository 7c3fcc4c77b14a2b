# Sourced by the end-to-end scripts after lib/run.sh.
source "$(dirname "${BASH_SOURCE[0]}")/start.sh"
source "$(dirname "${BASH_SOURCE[0]}")/project.sh"
#
# start_terminal starts $program in $work/cwd (its log in $work/app.log,
# its grid dump in $work/grid.txt), opens $work/cwd as a project by the
# start page's Load… and shows its terminals, waits for its window ($window), its
# pane's shell ($shell_pid) and the pane's first frame, and focuses the
# window. The shell's prompt is blank; it reports its folder first, so the
# grid's first frame after that output is the sign that it reads keys.
# field NAME reads a value of the dump: origin X Y, cell W H, grid COLS ROWS,
# background N.
field() { sed -n "s/^$1 //p" "$work/grid.txt" 2>/dev/null | head -n 1; }
start_terminal() {
  export TESSALOO_GRID_DUMP="$work/grid.txt" TESSALOO_VIEW_DUMP="${TESSALOO_VIEW_DUMP:-$work/views.txt}"
  chooser_on_path
  (cd "$work/cwd" && exec "$program") >"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$window" ]] || fail "the main window did not appear"
  open_project_by_load "$work/cwd"
  show_terminals
  wait_for 20 find_shell || fail "no shell runs under the program"
  has_grid() { [[ -n "$(field grid)" ]]; }
  wait_for 20 has_grid || fail "no frame of the pane was drawn"
  sleep 1
  xdotool windowfocus --sync "$window" 2>/dev/null
}

# For the scripts that start and stop the program more than once:
# start_program [NAME] starts $program from
# $work/elsewhere with its log in $work/app.log and waits for its window
# ($window); with NAME it opens that recent project from the start page
# (its task page shows): a project opened before, by open_project_by_load.
# stop_program ends it by the menu's Quit (quit_from_menu, lib/project.sh) once no pane's
# shell runs a command, and fails unless it ends with status 0.
start_program() {
  cd "$work/elsewhere" || fail "no folder to start in"
  export TESSALOO_VIEW_DUMP="${TESSALOO_VIEW_DUMP:-$work/views.txt}"
  rm -f "$(view_dump)"
  chooser_on_path
  "$program" >>"$work/app.log" 2>&1 &
  app_pid=$!
  window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
  [[ -n "$window" ]] || fail "the main window did not appear"
  xdotool windowfocus --sync "$window" 2>/dev/null
  [[ -n "${1:-}" ]] && open_recent "$1"
  sleep 1
}

stop_program() {
  # Quit while a typed command is still ending rightly asks first: wait
  # until no pane's shell runs anything.
  shells_idle() {
    local keeper shell
    for keeper in $(pgrep -P "$app_pid"); do
      for shell in $(pgrep -P "$keeper"); do
        pgrep -P "$shell" >/dev/null && return 1
      done
    done
    return 0
  }
  wait_for shells_idle || fail "a pane's shell still runs a command"
  quit_from_menu
}
