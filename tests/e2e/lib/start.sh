# Sourced by lib/program.sh: the program opens on its start page, so a
# script reaches its project through the start page: the first time by
# Load… (lib/project.sh), later through its recent list.
#
# open_recent NAME clicks the recent entry NAME on the start page and waits
# until the project's page has replaced the start page.
# show_terminals switches the open project from its task page to its
# terminals (Ctrl+Shift+K) and waits for the "Terminals" bar.
# Both read the views' text dump, $TESSALOO_VIEW_DUMP, which start_terminal
# and start_program set to $work/views.txt unless the script chose a file;
# a script whose program sees the file under another name (wine) sets
# view_dump_file to the file's name here.
view_dump() { printf '%s' "${view_dump_file:-${TESSALOO_VIEW_DUMP:-$work/views.txt}}"; }
view_shows() { grep -q -- " $1\$" "$(view_dump)" 2>/dev/null; }
view_where() { grep -m 1 -- " $1\$" "$(view_dump)" 2>/dev/null | cut -d ' ' -f 1,2; }
# view_cut TEXT: the dump's lines "cut X Y SHOWN NEEDED \"TEXT\"" name the
# texts that their box cut with "…"; true when TEXT is one of them.
view_cut() {
  awk -v t="\"$1\"" '$1 == "cut" && substr($0, length($0) - length(t) + 1) == t { found = 1 } END { exit !found }' \
    "$(view_dump)" 2>/dev/null
}
# fail_if_cut TEXT...: fails, naming it and the dump's cut lines, when a
# text shows cut.
fail_if_cut() {
  local text
  for text in "$@"; do
    view_cut "$text" && fail "\"$text\" is cut at this size: $(grep '^cut ' "$(view_dump)")"
  done
  return 0
}
# Whether a dialog or sheet is open over the page, as the dump's last line says.
modal_open() { grep -qx 'open yes' "$(view_dump)" 2>/dev/null; }
click_view() {  # window x, y
  # No place (the text left the views between the look and the read of
  # where it is): nothing is clicked, and the caller looks again.
  (( $# == 2 )) || return 1
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
  sleep 0.2
  xdotool click 1
}

open_recent() {
  wait_for 20 view_shows Recent || fail "the start page did not show: $(cat "$(view_dump)" 2>/dev/null)"
  wait_for view_shows "$1" || fail "the start page lists no $1: $(cat "$(view_dump)")"
  # A click the window took before it was ready is lost: it is given again
  # while the start page stays (a second open of the same folder is none).
  start_page_gone() { ! view_shows Recent; }
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "$1")
    wait_for 5 start_page_gone && return 0
  done
  fail "a click on $1 did not open it: $(cat "$(view_dump)")"
}

show_terminals() {
  # The key is pressed again only while the task page still shows, so it
  # never switches back.
  local try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" ctrl+shift+k
    if wait_for 5 view_shows Terminals; then
      sleep 0.5
      return 0
    fi
  done
  fail "Ctrl+Shift+K did not show the terminals: $(cat "$(view_dump)")"
}
