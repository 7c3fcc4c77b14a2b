# Sourced by lib/start.sh: the program ends as a user ends it whatever the
# close setting says, by the main menu's "Quit tessaloo", so no script
# writes config.toml to make Alt+F4 quit.
#
# quit_from_menu opens the title bar's menu, clicks "Quit tessaloo", waits
# until the program ($app_pid) has ended and fails unless it ended with
# status 0. A click the window took before it was ready is given again.
quit_from_menu() {
  local menu_glyph try line status
  menu_glyph=$(printf '\xee\x84\x95')
  quit_gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    line=$(view_where "$menu_glyph")
    [[ -n "$line" ]] || fail "the title bar shows no menu button: $(cat "$(view_dump)" 2>/dev/null)"
    click_view $line
    wait_for 5 view_shows "Quit tessaloo" || continue
    click_view $(view_where "Quit tessaloo")
    wait_for 20 quit_gone && break
  done
  if ! quit_gone; then
    # A question the program asked instead of ending shows as a window of its own.
    fail "the menu's Quit did not end the program; windows shown:" \
      "$(xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null | tr '\n' ';')"
  fi
  wait "$app_pid"
  status=$?
  app_pid=""
  (( status == 0 )) || fail "the program ended with status $status"
}
