#!/usr/bin/env bash
# The Manager chat's model picker under a virtual X server, from an empty
# settings folder, with a stand-in Claude Code first on the PATH whose
# --help names its models: once the project is opened from the start page
# and the chat is opened, the composer offers "Default" and the models the
# help names; "Opus" picked from its menu is what the next message's
# Manager is started with.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: modelpicker.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "modelpicker.sh: $program is missing" >&2; exit 1; }

name=modelpicker.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 401 470 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/shop" "$work/bin" "$work/log" "$work/home"

# The stand-in: its --help names two models of the "--model" option; as the
# Manager it saves its arguments and answers a message ending in "hello".
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
if [ "$1" = "--help" ]; then
  printf '%s\n' "Usage: claude [options]" \
    "  --model <model>   Model for the current session. An alias for the latest model (e.g. 'sonnet' or 'opus')" \
    "  --verbose         Say more"
  exit 0
fi
log=${FAKE_AGENT_LOG:?}
printf '%s\n' "$@" >"$log/claude-$$.args"
say() { printf '%s\n' "$1"; }
say '{"type":"system","subtype":"init","session_id":"sess-1","tools":["Read"]}'
while IFS= read -r line; do
  case "$line" in
    *hello\"*)
      say '{"type":"assistant","message":{"id":"m1","content":[{"type":"text","text":"Bread, mostly."}]}}'
      say '{"type":"result","subtype":"success","is_error":false,"result":"Bread, mostly."}'
      ;;
  esac
done
AGENT
chmod +x "$work/bin/claude"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11 HOME="$work/home"
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin" FAKE_AGENT_LOG="$work/log"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"

shows() { view_shows "$1"; }
# The rightmost place the text $1 is drawn: the chat lies at the window's right.
rightmost() { grep -- " $1\$" "$(view_dump)" | sort -n -k 1 | tail -n 1 | cut -d ' ' -f 1,2; }
manager_glyph=$(printf '\xee\x90\x92')
send_glyph=$(printf '\xee\x81\x8a')

start_program
open_project_by_load "$work/shop"

button=$(rightmost "$manager_glyph")
[[ -n "$button" ]] || fail "the title bar shows no Manager button: $(cat "$(view_dump)")"
click_view $button
wait_for shows "Ask about the project" || fail "the button did not open the chat: $(cat "$(view_dump)")"
wait_for 20 shows "Default" || fail "the composer offers no model picker: $(cat "$(view_dump)")"

click_view $(rightmost Default)
wait_for shows "Opus" || fail "the picker's menu does not list the help's models: $(cat "$(view_dump)")"
shows "Sonnet" || fail "the picker's menu lists no Sonnet: $(cat "$(view_dump)")"
click_view $(rightmost Opus)
picked() { shows "Opus" && ! shows "Sonnet"; }
wait_for picked || fail "picking Opus did not close the menu on it: $(cat "$(view_dump)")"
import -window root "$work/picked.png" 2>/dev/null || fail "no screenshot"

read -r send_x send_y <<<"$(rightmost "$send_glyph")"
[[ -n "${send_x:-}" ]] || fail "the composer has no send button"
click_view $((send_x - 200)) $((send_y - 60))
sleep 0.3
xdotool type --window "$window" --delay 30 "what sells, hello"
xdotool key --window "$window" Return
wait_for 20 shows "Bread, mostly." || fail "the answer was not drawn: $(cat "$(view_dump)")"
args=$(ls "$work"/log/claude-*.args 2>/dev/null | head -n 1)
[[ -n "$args" ]] || fail "the stand-in never started as the Manager"
grep -A1 -x -- "--model" "$args" | grep -qx opus || fail "the Manager did not start with the picked model: $(cat "$args")"

quit_from_menu
echo "modelpicker.sh: the Manager's composer offered the models the tool's help names, and the picked Opus started the Manager with --model opus"
