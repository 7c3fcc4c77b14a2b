#!/usr/bin/env bash
# The main menu's "Install Claude hooks" under a virtual X server, from an
# empty settings folder, with a stand-in Claude Code first on the PATH and a
# home of the script's own holding Claude Code's settings folder: the hooks
# the program installs at start are in ~/.claude/settings.json; the menu,
# opened on the start page, offers the item, whose first click takes the
# hooks out (and writes zen_hooks = false) and whose second puts them back.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: hooks.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "hooks.sh: $program is missing" >&2; exit 1; }
[[ -x "$(dirname "$program")/tessaloo_shell" ]] || { echo "hooks.sh: tessaloo_shell is missing beside $program" >&2; exit 1; }

name=hooks.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/bin" "$work/home/.claude"
# The stand-in answers what the program asks of an installed Claude Code.
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
[ "$1" = "--version" ] && { echo "1.0.0 (Claude Code)"; exit 0; }
[ "$1" = "--help" ] && { echo "Usage: claude [options]"; exit 0; }
exit 0
AGENT
chmod +x "$work/bin/claude"
settings="$work/home/.claude/settings.json"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin"
unset TESSALOO_STATS CLAUDE_CONFIG_DIR CODEX_HOME

source "$(dirname "$0")/lib/program.sh"

hooked() { grep -q "tessaloo_shell" "$settings" 2>/dev/null; }
unhooked() { [[ -s "$settings" ]] && ! hooked; }
written() { grep -qx "zen_hooks = $1" "$work/settings/config.toml" 2>/dev/null; }

start_program
wait_for 20 view_shows Recent || fail "the start page did not show: $(cat "$(view_dump)")"
wait_for 20 hooked || fail "the program did not install its hooks at start: $(cat "$settings" 2>/dev/null)"

# toggle_hooks: opens the main menu until it offers the item (the search
# for Claude Code may still be under way), then clicks it.
menu=$'\xee\x84\x95'  # U+E115
toggle_hooks() {
  local try
  for try in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "$menu")
    wait_for 5 view_shows "Install Claude hooks" && break
    xdotool key --window "$window" Escape
  done
  view_shows "Install Claude hooks" || fail "the main menu offers no Install Claude hooks: $(cat "$(view_dump)")"
  click_view $(view_where "Install Claude hooks")
}

toggle_hooks
wait_for 20 unhooked || fail "the first click left the hooks in place: $(cat "$settings")"
wait_for 10 written false || fail "config.toml does not say zen_hooks = false: $(cat "$work/settings/config.toml" 2>/dev/null)"
import -window root "$work/unhooked.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/unhooked.png" ]] || fail "the screenshot is empty"

toggle_hooks
wait_for 20 hooked || fail "the second click did not put the hooks back: $(cat "$settings")"
wait_for 10 written true || fail "config.toml does not say zen_hooks = true: $(cat "$work/settings/config.toml")"

quit_from_menu
echo "hooks.sh: the main menu offered Install Claude hooks once Claude Code was found; its first click took the program's hooks out of ~/.claude/settings.json and its second put them back"
