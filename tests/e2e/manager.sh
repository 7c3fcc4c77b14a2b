#!/usr/bin/env bash
# The Manager chat under a virtual X server, with a stand-in Claude Code
# first on the PATH: the title bar's Manager button opens the chat beside
# the project's page; a message typed and sent starts the Manager with its
# read-only tool list, and the stand-in's streamed answer is drawn in the
# thread; a message it leaves unanswered shows "Working…" until the stop
# button ends it with "Stopped"; the Manager button closes the chat; the
# footer's files button opens the Manager's files, and a saved index.md
# lands in the project; the chat left open is open after a restart, and its
# next message goes on with the conversation.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: manager.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "manager.sh: $program is missing" >&2; exit 1; }

name=manager.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 181 250 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/shop" "$work/bin" "$work/log"

# The stand-in: it saves its arguments, then reads the chat's messages (one
# stream-JSON line each) and answers a message ending in "hello" as the tool
# streams an answer; any other message it leaves unanswered.
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
log=${FAKE_AGENT_LOG:?}
printf '%s\n' "$@" >"$log/claude-$$.args"
say() { printf '%s\n' "$1"; }
event() { say "{\"type\":\"stream_event\",\"event\":$1,\"session_id\":\"sess-1\"}"; }
say '{"type":"system","subtype":"init","session_id":"sess-1","tools":["Read"]}'
while IFS= read -r line; do
  printf '%s\n' "$line" >>"$log/claude-$$.input"
  case "$line" in
    *hello\"*)
      event '{"type":"message_start","message":{"id":"m1"}}'
      event '{"type":"content_block_start","index":0,"content_block":{"type":"text"}}'
      event '{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"The shop "}}'
      event '{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"sells bread."}}'
      event '{"type":"content_block_stop","index":0}'
      say '{"type":"assistant","message":{"id":"m1","content":[{"type":"text","text":"The shop sells bread."}]}}'
      say '{"type":"result","subtype":"success","is_error":false,"result":"The shop sells bread."}'
      ;;
  esac
done
AGENT
chmod +x "$work/bin/claude"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin" FAKE_AGENT_LOG="$work/log"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"

shows() { view_shows "$1"; }
# The stand-in's runs as an agent: the "--help" the model list asks of it
# when the project opens is none.
agent_runs() { grep -L -x -- "--help" "$work"/log/claude-*.args 2>/dev/null; }
hidden() { ! view_shows "$1"; }
# The rightmost place the text $1 is drawn: the chat lies at the window's right.
rightmost() { grep -- " $1\$" "$(view_dump)" | sort -n -k 1 | tail -n 1 | cut -d ' ' -f 1,2; }
manager_glyph=$(printf '\xee\x90\x92')
send_glyph=$(printf '\xee\x81\x8a')

start_program
open_project_by_load "$work/shop"

# The Manager button in the title bar opens the chat.
button=$(rightmost "$manager_glyph")
[[ -n "$button" ]] || fail "the title bar shows no Manager button: $(cat "$(view_dump)")"
click_view $button
wait_for shows "Ask about the project" || fail "the button did not open the chat: $(cat "$(view_dump)")"
# A question, typed and sent with Enter, reaches the stand-in; its streamed
# answer is drawn in the thread below the question. The composer's text
# lies left of its send button.
send=$(rightmost "$send_glyph")
[[ -n "$send" ]] || fail "the composer has no send button"
read -r send_x send_y <<<"$send"
read -r title_x _ <<<"$(rightmost Manager)"
(( ${title_x:-0} > send_x - 400 )) || fail "the chat has no title of its own: $(cat "$(view_dump)")"
click_composer() { click_view $((send_x - 200)) $((send_y - 60)); }
click_composer
sleep 0.3
xdotool type --window "$window" --delay 30 "what does it do, hello"
xdotool key --window "$window" Return
wait_for 20 shows "The shop sells bread." || fail "the answer was not drawn: $(cat "$(view_dump)")"
shows "what does it do, hello" || fail "the question is not in the thread"
shows "Read only" || fail "a Manager that ran shows no Read only badge"
args=$(agent_runs | head -n 1)
[[ -n "$args" ]] || fail "the stand-in never started"
grep -qx -- "--tools" "$args" && grep -qx "Read,Grep,Glob" "$args" || fail "the Manager started without its read-only tools: $(cat "$args")"
grep -q "what does it do, hello" "$work"/log/claude-*.input || fail "the stand-in did not get the question"
import -window root "$work/chat.png" 2>/dev/null || fail "no screenshot"

# A question it leaves unanswered keeps the Manager working; Stop ends it.
click_composer
sleep 0.3
xdotool type --window "$window" --delay 30 "and the prices?"
xdotool key --window "$window" Return
wait_for shows "Working…" || fail "a turn in progress shows no Working…: $(cat "$(view_dump)")"
click_view $send
wait_for shows Stopped || fail "the stop button did not stop the answer: $(cat "$(view_dump)")"
hidden "Working…" || fail "a stopped answer still shows Working…"

# The button closes the chat again; the thread stays for next time.
click_view $button
wait_for hidden "The shop sells bread." || fail "the Manager button did not close the chat"
click_view $button
wait_for shows "The shop sells bread." || fail "the reopened chat lost its thread"

# The footer's files button opens the Manager's files; an index typed into
# its index.md tab is written to the project once saved.
click_view $(rightmost "$(printf '\xee\x83\x8c')")
wait_for shows "Manager prompt and project files" || fail "the files button opened no dialog: $(cat "$(view_dump)")"
shows ".tessaloo/manager.md" || fail "the dialog does not open on the Manager prompt"
click_view $(view_where index.md)
notice="There is no index.md yet: a map of the project every agent can read first."
wait_for shows "$notice" || fail "a missing index.md shows no notice: $(cat "$(view_dump)")"
read -r nx ny <<<"$(view_where "$notice")"
click_view "$nx" $((ny + 80))
sleep 0.3
xdotool type --window "$window" --delay 30 "# Map of the shop"
sleep 0.5
click_view $(grep -- " Save\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
wait_for test -f "$work/shop/index.md" || fail "Save wrote no index.md: $(cat "$(view_dump)")"
grep -qx "# Map of the shop" "$work/shop/index.md" || fail "index.md holds $(cat "$work/shop/index.md")"
wait_for hidden "Manager prompt and project files" || fail "the dialog stayed after Save"

# The chat was left open: after a restart it is open again, and the next
# message goes on with the conversation the stand-in began.
stop_program
agent_runs >"$work/before.txt"
start_program shop
wait_for 20 shows "Ask about the project" || fail "the chat left open is closed after a restart: $(cat "$(view_dump)")"
send=$(rightmost "$send_glyph")
[[ -n "$send" ]] || fail "the reopened chat has no send button"
read -r send_x send_y <<<"$send"
click_composer
sleep 0.3
xdotool type --window "$window" --delay 30 "and now, hello"
xdotool key --window "$window" Return
wait_for 20 shows "The shop sells bread." || fail "the restarted chat drew no answer: $(cat "$(view_dump)")"
args=$(agent_runs | grep -v -x -F -f "$work/before.txt" | head -n 1)
[[ -n "$args" ]] || fail "the restarted chat started no agent"
grep -A1 -x -- "--resume" "$args" | grep -qx sess-1 || fail "the restarted chat did not go on with its conversation: $(cat "$args")"

stop_program
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "manager.sh: the chat opened from the title bar, the stand-in's answer was drawn, Stop ended a turn, index.md was saved from the files dialog, and after a restart the chat was open and went on with its conversation"
