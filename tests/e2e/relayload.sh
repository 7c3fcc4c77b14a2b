#!/usr/bin/env bash
# The window's relays under another local program's thousand callers that
# never show a token, idle or dripping a byte at a time: the Manager's
# list_workers call through the program's own bridge is answered and its
# answer drawn in the chat, and a note written from a pane's shell is saved
# with the pane, as without them. A stand-in Claude Code first on the PATH
# runs the bridge the way the real one would, from its --mcp-config file.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: relayload.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "relayload.sh: $program is missing" >&2; exit 1; }
[[ -x /usr/bin/python3 ]] || { echo "relayload.sh: the hostile callers need /usr/bin/python3" >&2; exit 1; }

name=relayload.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 191 260 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/cwd" "$work/bin" "$work/log"

# The stand-in: for each chat message it runs the bridge named in its
# --mcp-config file with one list_workers call, and streams as its answer
# "Tool call N answered in M ms." or "Tool call N failed: <what came back>".
# It keeps the relay's port in $FAKE_AGENT_LOG/mcp-port for the callers.
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
log=${FAKE_AGENT_LOG:?}
config=
previous=
for arg in "$@"; do
  [ "$previous" = "--mcp-config" ] && config=$arg
  previous=$arg
done
bridge=$(/usr/bin/python3 -c '
import json, sys
server = json.load(open(sys.argv[1]))["mcpServers"]["tessaloo"]
print(server["command"])
for key, value in server["env"].items():
    print(key + "=" + value)
' "$config") || exit 1
command=$(printf '%s\n' "$bridge" | head -n 1)
environment=$(printf '%s\n' "$bridge" | tail -n +2)
printf '%s\n' "$environment" | sed -n 's/^TESSALOO_MCP_PORT=//p' >"$log/mcp-port.tmp" && mv "$log/mcp-port.tmp" "$log/mcp-port"
say() { printf '%s\n' "$1"; }
event() { say "{\"type\":\"stream_event\",\"event\":$1,\"session_id\":\"sess-1\"}"; }
answer() {  # text, message number
  event '{"type":"message_start","message":{"id":"m'"$2"'"}}'
  event '{"type":"content_block_start","index":0,"content_block":{"type":"text"}}'
  event '{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"'"$1"'"}}'
  event '{"type":"content_block_stop","index":0}'
  say '{"type":"assistant","message":{"id":"m'"$2"'","content":[{"type":"text","text":"'"$1"'"}]}}'
  say '{"type":"result","subtype":"success","is_error":false,"result":"'"$1"'"}'
}
say '{"type":"system","subtype":"init","session_id":"sess-1","tools":["Read"]}'
calls=0
call='{"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"list_workers","arguments":{}}}'
while IFS= read -r line; do
  calls=$((calls + 1))
  started=$(date +%s%N)
  reply=$(printf '%s\n' "$call" | env $environment "$command" mcp)
  elapsed=$((($(date +%s%N) - started) / 1000000))
  printf '%s\n' "$reply" >"$log/reply-$calls"
  case "$reply" in
    *'"result"'*) case "$reply" in *'"isError":true'*) ok=no ;; *) ok=yes ;; esac ;;
    *) ok=no ;;
  esac
  if [ "$ok" = yes ]; then
    answer "Tool call $calls answered in $elapsed ms." "$calls"
  else
    answer "Tool call $calls failed: $(printf '%s' "$reply" | tr -d '"\\' | cut -c 1-200)" "$calls"
  fi
done
AGENT
chmod +x "$work/bin/claude"

# A thousand callers on a port that never show a token: `idle` ones connect
# and wait, `dripping` ones send a byte every 20 ms and never end a line.
# Each one the window closes connects again. $work/peers-ready appears once
# the first thousand have connected.
cat >"$work/peers.py" <<'PEERS'
import resource, socket, sys, time
mode, port, count, ready = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, max(soft, count + 64)), hard))
def connect():
    caller = socket.create_connection(("127.0.0.1", port), timeout=2)
    caller.setblocking(False)
    return caller
callers = [connect() for _ in range(count)]
open(ready, "w").close()
while True:
    for i, caller in enumerate(callers):
        try:
            if mode == "dripping":
                caller.send(b"x")
                continue
            if caller.recv(1) != b"":
                continue
        except BlockingIOError:
            continue
        except OSError:
            pass
        caller.close()
        try:
            callers[i] = connect()
        except OSError:
            pass
    time.sleep(0.02)
PEERS
peers_pid=""
start_peers() {  # MODE PORT
  rm -f "$work/peers-ready"
  /usr/bin/python3 "$work/peers.py" "$1" "$2" 1000 "$work/peers-ready" 2>"$work/peers.log" &
  peers_pid=$!
  peers_ready() { [[ -f "$work/peers-ready" ]]; }
  wait_for 30 peers_ready || fail "the thousand callers did not connect: $(cat "$work/peers.log")"
}
stop_peers() {
  [[ -n "$peers_pid" ]] && kill "$peers_pid" 2>/dev/null && wait "$peers_pid" 2>/dev/null
  peers_pid=""
}
trap 'stop_peers; cleanup' EXIT

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export PATH="$work/bin:/usr/bin:/bin" FAKE_AGENT_LOG="$work/log"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"
start_terminal

shows() { view_shows "$1"; }
shows_like() { grep -q -- " $1\$" "$(view_dump)" 2>/dev/null; }
rightmost() { grep -- " $1\$" "$(view_dump)" | sort -n -k 1 | tail -n 1 | cut -d ' ' -f 1,2; }
manager_glyph=$(printf '\xee\x90\x92')
send_glyph=$(printf '\xee\x81\x8a')

# The Manager's first message starts it; its first call meets no load.
button=$(rightmost "$manager_glyph")
[[ -n "$button" ]] || fail "the title bar shows no Manager button: $(cat "$(view_dump)")"
click_view $button
wait_for shows "Ask about the project" || fail "the button did not open the chat: $(cat "$(view_dump)")"
send=$(rightmost "$send_glyph")
[[ -n "$send" ]] || fail "the composer has no send button"
read -r send_x send_y <<<"$send"
ask() {  # the message typed into the composer and sent with Enter
  click_view $((send_x - 200)) $((send_y - 60))
  sleep 0.3
  xdotool type --window "$window" --delay 30 "$1"
  xdotool key --window "$window" Return
}
answered() { shows_like "Tool call $1 answered in [0-9]* ms\\."; }
failed() { grep -- " Tool call $1 failed" "$(view_dump)" 2>/dev/null; }
expect_answer() {  # call number, what the callers were
  wait_for 30 eval "answered $1 || failed $1 >/dev/null" || fail "call $1 ($2) drew no answer: $(cat "$(view_dump)")"
  answered "$1" || fail "call $1 ($2) failed in the chat: $(failed "$1")"
}
ask "which terminals are open"
expect_answer 1 "no other callers"
port=$(cat "$work/log/mcp-port")
[[ -n "$port" ]] || fail "the stand-in found no tool relay port"

# Under a thousand idle callers, then a thousand dripping ones.
start_peers idle "$port"
ask "and now"
expect_answer 2 "a thousand idle callers"
stop_peers
start_peers dripping "$port"
ask "and once more"
expect_answer 3 "a thousand dripping callers"
stop_peers
import -window root "$work/chat.png" 2>/dev/null && cp "$work/chat.png" "$build/relayload-e2e.png" 2>/dev/null
timings=$(grep -o "Tool call [0-9] answered in [0-9]* ms" "$(view_dump)" | sed 's/Tool call \([0-9]\) answered in \([0-9]*\) ms/\1: \2 ms/' | tr '\n' ' ')

# A pane's note, written from its shell under a thousand idle callers on
# the note relay's port, is saved with the pane.
note_port=$(tr '\0' '\n' <"/proc/$shell_pid/environ" | sed -n 's/^TESSALOO_NOTE_PORT=//p')
[[ -n "$note_port" ]] || fail "the pane's shell has no TESSALOO_NOTE_PORT"
file="$work/cwd/.tessaloo/workspace.json"
note_saved() { [[ -f "$file" ]] && grep -q "$1" "$file"; }
click_view $button  # the chat closes; the keys go to the pane again
wait_for eval '! shows "Ask about the project"' || fail "the Manager button did not close the chat"
xdotool windowfocus --sync "$window" 2>/dev/null
start_peers idle "$note_port"
xdotool type --window "$window" --delay 30 "\"$program\" note write 'under load' 2>NOTE_ERRORS"
xdotool key --window "$window" Return
wait_for 20 note_saved '"note": "under load"' ||
  fail "the note written under load was not saved: $(cat "$work/cwd/NOTE_ERRORS" 2>/dev/null)"
stop_peers
[[ ! -s "$work/cwd/NOTE_ERRORS" ]] || fail "the note command said: $(cat "$work/cwd/NOTE_ERRORS")"

stop_program
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "relayload.sh: the Manager's tool call was answered without and under a thousand idle and dripping callers ($timings), and a pane's note was saved under a thousand idle ones"
