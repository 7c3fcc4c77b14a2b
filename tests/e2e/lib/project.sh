# Sourced by lib/program.sh: a script reaches its project as a user does,
# from the start page.
#
# The desktop's folder chooser is a stand-in zenity in $chooser_dir, put
# first on PATH here and again by start_program and start_terminal (a
# script that starts the program itself calls chooser_on_path first). It
# answers a folder request with the folder the script queued and logs its
# arguments in $chooser_dir/calls; any other request, or a folder request
# with nothing queued, goes to the next zenity on PATH (a script's own
# stand-in), else it is cancelled.
#
# open_project_by_load PATH clicks "Load…" on the start page with the
# chooser answering PATH, and waits until the project's task page has
# replaced the start page.
# task_page_shows: the open project's task page is what the window shows.
# switch_eco_on PATH turns Eco Mode on by the title bar's "Eco" switch (the
# project brief is kept written while it is on) and waits for the project's
# eco.json to say so.
chooser_dir="$work/chooser"
mkdir -p "$chooser_dir"
cat >"$chooser_dir/zenity" <<'CHOOSER'
#!/bin/sh
here=$(dirname "$0")
printf '%s\n' "$*" >>"$here/calls"
case " $* " in
  *" --directory "*)
    if [ -f "$here/answer" ]; then
      cat "$here/answer"
      rm -f "$here/answer"
      exit 0
    fi ;;
esac
# The rest of PATH without this folder: a script's own stand-in answers.
rest=$(printf '%s' "$PATH" | tr ':' '\n' | grep -v -x -F "$here" | paste -s -d ':')
next=$(PATH="$rest" command -v zenity)
[ -n "$next" ] && exec "$next" "$@"
exit 1
CHOOSER
chmod +x "$chooser_dir/zenity"

chooser_on_path() {
  case ":$PATH:" in
    ":$chooser_dir:"*) ;;
    *) export PATH="$chooser_dir:$PATH" ;;
  esac
}
chooser_on_path

task_page_shows() { view_shows Auto && ! view_shows Recent; }

open_project_by_load() {
  local folder=$1
  wait_for 20 view_shows "Load…" || fail "the start page offers no Load…: $(cat "$(view_dump)" 2>/dev/null)"
  # A click the window took before it was ready is lost: it is given again
  # while the chooser was not asked.
  asked() { [[ ! -e "$chooser_dir/answer" ]]; }
  local try
  for try in 1 2 3; do
    printf '%s\n' "$folder" >"$chooser_dir/answer"
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "Load…")
    wait_for 5 asked && break
  done
  asked || fail "a click on Load… did not ask the folder chooser: $(cat "$(view_dump)")"
  grep -q -- "--directory" "$chooser_dir/calls" || fail "Load… asked the chooser for no folder: $(cat "$chooser_dir/calls")"
  wait_for 20 task_page_shows || fail "the folder $folder did not open on its task page: $(cat "$(view_dump)")"
}

switch_eco_on() {
  local folder=$1
  wait_for 20 view_shows "Eco" || fail "the title bar has no Eco switch: $(cat "$(view_dump)" 2>/dev/null)"
  eco_saved_on() { grep -q '"on": true' "$folder/.tessaloo/eco.json" 2>/dev/null; }
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "Eco")
  wait_for 10 eco_saved_on || fail "the Eco switch did not turn Eco Mode on: $(cat "$folder/.tessaloo/eco.json" 2>&1)"
}

# quit_from_menu ends the program by the main menu's "Quit tessaloo" (the
# way out when closing the window only puts it aside, as it does by default)
# and fails unless it ends with status 0.
quit_from_menu() {
  local menu=$'\xee\x84\x95' try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "$menu")
    wait_for 5 view_shows "Quit tessaloo" && break
  done
  view_shows "Quit tessaloo" || fail "the main menu offers no Quit tessaloo: $(cat "$(view_dump)")"
  click_view $(view_where "Quit tessaloo")
  gone() { ! kill -0 "$app_pid" 2>/dev/null; }
  wait_for 20 gone || fail "Quit tessaloo did not end the program"
  wait "$app_pid"
  local status=$?
  app_pid=""
  (( status == 0 )) || fail "the program ended with status $status"
}

# screenshot_shows_task_page FILE takes a screenshot of the screen into FILE
# and is true when it shows the task page's crew strip, dark under the
# names of the team (found in the views' dump), where the start page is
# light. Wait for it: a frame is shown a little after it is built.
screenshot_shows_task_page() {
  local at x y
  # The crew strip's own "Manager", not a longer text ending in it.
  at=$(awk '{ x = $1; y = $2; $1 = ""; $2 = ""; sub(/^  /, ""); if ($0 == "Manager") { print x, y; exit } }' \
    "$(view_dump)" 2>/dev/null)
  [[ -n "$at" ]] || return 1
  read -r x y <<<"$at"
  import -window root "$1" 2>/dev/null || return 1
  local mean
  mean=$(convert "$1" -crop "300x12+$((x + 40))+$((y - 6))" +repage -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)
  [[ -n "$mean" ]] && awk -v m="$mean" 'BEGIN { exit !(m < 0.6) }'
}

# load_another_project PATH opens another folder while a project is open,
# by Ctrl+Shift+O with the chooser answering PATH, and waits until the
# title bar names it and its task page shows.
load_another_project() {
  local folder=$1 try
  asked() { [[ ! -e "$chooser_dir/answer" ]]; }
  for try in 1 2 3; do
    printf '%s\n' "$folder" >"$chooser_dir/answer"
    xdotool windowfocus --sync "$window" 2>/dev/null
    xdotool key --window "$window" ctrl+shift+o
    wait_for 5 asked && break
  done
  asked || fail "Ctrl+Shift+O did not ask the folder chooser: $(cat "$(view_dump)")"
  named() { view_shows "$(basename "$folder")" && task_page_shows; }
  wait_for 20 named || fail "the folder $folder did not open on its task page: $(cat "$(view_dump)")"
}

# open_project_by_file_dialog WINDOWS_PATH: the same for the Windows
# program under wine, whose Load… shows the system's folder dialog
# ("Choose a folder"): the path is typed in its name field and Enter takes
# it.
open_project_by_file_dialog() {
  local folder=$1 dialog="" try
  wait_for 30 view_shows "Load…" || fail "the start page offers no Load…: $(cat "$(view_dump)" 2>/dev/null)"
  for try in 1 2 3; do
    xdotool windowmap --sync "$window" 2>/dev/null
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "Load…")
    dialog=$(find_window 10 '^Choose a folder$' --onlyvisible) && break
  done
  [[ -n "$dialog" ]] || fail "a click on Load… showed no folder dialog: $(cat "$(view_dump)")"
  xdotool windowfocus --sync "$dialog" 2>/dev/null
  xdotool type --delay 30 "$folder"
  xdotool key Return
  wait_for 30 task_page_shows || fail "the folder $folder did not open on its task page: $(cat "$(view_dump)")"
}

# close_button_quits picks "Quit" for the settings' "Close button" (the main
# menu's "Settings…", its Close button select) and closes the dialog by
# "Done": the window's close button and Alt+F4 then end the program instead
# of putting the window aside. Waits until config.toml (under $TESSALOO_DIR)
# keeps the pick.
close_button_quits() {
  local menu=$'\xee\x84\x95' try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "$menu")
    wait_for 5 view_shows "Settings…" && break
  done
  view_shows "Settings…" || fail "the main menu offers no Settings…: $(cat "$(view_dump)")"
  click_view $(view_where "Settings…")
  wait_for view_shows "Size" || fail "the settings dialog did not open: $(cat "$(view_dump)")"
  # The rows scroll in a low window: the wheel over them brings the Close
  # button's row into view, and it is clicked once it stands still.
  local rows_at title_y choice
  rows_at=$(grep -- " Size\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  # The row shows once its title and the choice below it are both in view.
  close_row_shows() {
    local at
    at=$(view_where "Close button" | cut -d ' ' -f 2)
    [[ -n "$at" ]] && awk -v y="$at" '$2 > y && $3 == "Zen" && $4 == "mode" && NF == 4 { found = 1 } END { exit !found }' \
      "$(view_dump)" && return 0
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$window")"
    set -- $rows_at
    xdotool mousemove $((X + $1)) $((Y + $2)) click --repeat 3 5
    return 1
  }
  wait_for close_row_shows || fail "the settings offer no Close button: $(cat "$(view_dump)")"
  local seen=""
  close_row_still() {
    local now
    now=$(view_where "Close button")
    [[ "$now" == "$seen" ]] && return 0
    seen=$now
    return 1
  }
  wait_for close_row_still || fail "the settings' rows did not come to rest"
  # The select shows its choice below its title.
  title_y=$(view_where "Close button" | cut -d ' ' -f 2)
  choice=$(awk -v y="$title_y" '$2 > y && $3 == "Zen" && $4 == "mode" && NF == 4 { print $1, $2; exit }' "$(view_dump)")
  [[ -n "$choice" ]] || fail "the Close button select does not show Zen mode: $(cat "$(view_dump)")"
  click_view $choice
  wait_for view_shows "Keep in tray" || fail "the Close button select did not open: $(cat "$(view_dump)")"
  click_view $(grep -- " Quit\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
  kept() { grep -q '^close = "quit"' "${TESSALOO_DIR:?}/config.toml" 2>/dev/null; }
  wait_for kept || fail "config.toml did not get close = \"quit\": $(cat "$TESSALOO_DIR/config.toml" 2>&1)"
  dialog_closed() { ! view_shows "Close button"; }
  for try in 1 2 3; do
    click_view $(grep -- " Done\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
    wait_for 5 dialog_closed && return 0
  done
  fail "Done did not close the settings: $(cat "$(view_dump)")"
}
