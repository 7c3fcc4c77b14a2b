#!/usr/bin/env bash
# A question about a code map card under a virtual X server: a project of
# TypeScript files is loaded from the start page; in its terminal a fake
# coding agent starts; back on the task page the code map is scanned and a
# card clicked; the card panel's composer sends a question, which lands in
# the agent's input as one bracketed paste, unsent (no Enter follows).
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: cardquestion.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "cardquestion.sh: $program is missing" >&2; exit 1; }

name=cardquestion.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/bin"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

# The fixture project, opened as $work/cwd.
repo="$work/cwd"
mkdir -p "$repo/web/src/lib"
cat >"$repo/web/src/main.ts" <<'TS'
import { fetchUsers } from "./lib/client";
export function start() { return fetchUsers(); }
TS
cat >"$repo/web/src/lib/client.ts" <<'TS'
export async function fetchUsers() { return fetch("/api/users"); }
TS
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm "fixture"

# The fake agent: turns on bracketed paste, shows what it is given on one
# line ("input: …", the paste marks left out) and logs every byte; Enter
# would print "SENT".
cat >"$work/bin/claude" <<'AGENT'
#!/usr/bin/python3
import os, sys, termios, tty
log = open(os.environ["FAKE_AGENT_LOG"], "ab", buffering=0)
fd = sys.stdin.fileno()
saved = termios.tcgetattr(fd)
tty.setraw(fd)
out = sys.stdout
out.write("\x1b[?2004hfake agent ready\r\n")
out.flush()
text, pending, in_paste = b"", b"", False
try:
    while True:
        data = os.read(fd, 4096)
        if not data:
            break
        log.write(data)
        pending += data
        while pending:
            if pending.startswith(b"\x1b[200~") or pending.startswith(b"\x1b[201~"):
                in_paste = pending[4:5] == b"0"
                pending = pending[6:]
                continue
            if pending[:1] == b"\x1b" and len(pending) < 6:
                break
            byte, pending = pending[0], pending[1:]
            if byte == 3:
                raise KeyboardInterrupt
            if byte == 13 and in_paste:
                text += b" | "
            elif byte == 13:
                out.write("\r\nSENT\r\n")
                text = b""
            else:
                text += bytes([byte])
        out.write("\r\x1b[2Kinput: " + text.decode("utf-8", "replace"))
        out.flush()
except KeyboardInterrupt:
    pass
finally:
    termios.tcsetattr(fd, termios.TCSADRAIN, saved)
    out.write("\x1b[?2004l\r\n")
AGENT
chmod +x "$work/bin/claude"
export FAKE_AGENT_LOG="$work/agent.log" PATH="$work/bin:$PATH"
: >"$work/agent.log"

source "$(dirname "$0")/lib/program.sh"

# 1. The project's terminal runs the fake agent.
start_terminal
xdotool type --window "$window" "claude"
xdotool key --window "$window" Return
agent_ready() { grep -q '^row fake agent ready' "$work/grid.txt"; }
wait_for 20 agent_ready || fail "the fake agent did not start: $(grep '^row' "$work/grid.txt")"

# 2. The task page's code card opens the map; Scan builds it.
for try in 1 2 3; do
  xdotool key --window "$window" ctrl+shift+k
  wait_for 5 task_page_shows && break
done
task_page_shows || fail "Ctrl+Shift+K did not show the task page: $(cat "$(view_dump)")"
wait_for view_shows "Not scanned" || fail "the code card does not say Not scanned: $(cat "$(view_dump)")"
map_open() { view_shows "No code map yet"; }
for try in 1 2 3; do
  click_view $(view_where "Not scanned")
  wait_for 5 map_open && break
done
map_open || fail "a click on the code card did not open the map: $(cat "$(view_dump)")"
click_view $(view_where "Scan codebase")
shows_cards() { view_shows "web/src/main.ts" && view_shows "web/src/lib/client.ts"; }
wait_for 20 shows_cards || fail "the scan showed no cards: $(cat "$(view_dump)")"

# 3. A click on a card's title bar opens its panel with the composer.
# The composer offers the agent's terminal by its title, "cwd".
# It slides up from below the window: it is open once its details stand
# inside the window and in the same place in two frames running.
last_details=""
panel_open() {
  local where
  where=$(view_where "Uses 1 · used by 0")
  [[ -n "$where" ]] || return 1
  local y=${where#* }
  (( y < 760 )) && [[ "$where" == "$last_details" ]] && return 0
  last_details=$where
  return 1
}
for try in 1 2 3; do
  read -r card_x card_y <<<"$(view_where "web/src/main.ts")"
  click_view $((card_x - 30)) $((card_y - 30))
  wait_for 5 panel_open && break
done
panel_open || fail "a click on the card opened no card panel: $(cat "$(view_dump)")"
view_shows "Related 1" || fail "the panel does not count the card's one related card: $(cat "$(view_dump)")"

# 4. The question goes to the agent's terminal, unsent.
# The text area is above the agent's choice in the composer's toolbar.
# (The project's tab in the top bar reads "cwd" too, and so does the
# terminal's card under the page: the choice is the one in the panel, on
# the level of the card's details.)
read -r _ details_y <<<"$(view_where "Uses 1 · used by 0")"
read -r choice_x choice_y <<<"$(awk -v y="$details_y" '$3 == "cwd" && $2 > y - 100 && $2 < y + 100 { print $1, $2; exit }' "$(view_dump)")"
[[ -n "$choice_y" ]] || fail "details at ${details_y:-none}: the composer shows no agent choice: $(cat "$(view_dump)")"
click_view "$choice_x" $((choice_y - 40))
sleep 0.3
xdotool type --window "$window" --delay 40 "What calls this?"
# The window takes the keys in the order they were typed: Enter comes last.
xdotool key --window "$window" Return
pasted() { grep -q 'What calls this?' "$work/agent.log"; }
wait_for 10 pasted || fail "nothing reached the agent: $(cat "$work/agent.log")"
said() { view_shows "The question is in cwd's prompt: press Enter there to send it"; }
wait_for said || fail "the window did not say where the question is: $(cat "$(view_dump)")"

expected=$'\e[200~About Main (web/src/main.ts) on the code map:\rWhat calls this?\e[201~'
[[ "$(cat "$work/agent.log")" == "$expected" ]] ||
  fail "the agent was given $(od -c "$work/agent.log" | head -n 8), not one paste without Enter"

# 5. In the terminal, the question waits in the agent's input.
show_terminals
in_input() { grep -q '^row input: About Main (web/src/main.ts) on the code map: | What calls this?' "$work/grid.txt"; }
wait_for in_input || fail "the agent's input does not hold the question: $(grep '^row' "$work/grid.txt")"
! grep -q 'SENT' "$work/grid.txt" || fail "the question was sent"
[[ "$(cat "$work/agent.log")" == "$expected" ]] || fail "more reached the agent afterwards: $(od -c "$work/agent.log" | tail -n 4)"

xdotool key --window "$window" ctrl+c
stop_program
echo "cardquestion.sh: a question asked from a map card waited, unsent, in the fake agent's input"
