#!/usr/bin/env bash
# Eco Mode under a virtual X server, on a project whose Claude Code session
# log the script writes in its own home folder: opened from the start page,
# the title bar's "Eco" switch turns Eco Mode on, and the card that opens on
# the switch shows the session's tokens and a tip to start fresh; "Add to
# CLAUDE.md" previews the quiet runner section for CLAUDE.md and "Write it"
# adds it to the project's CLAUDE.md ("Written"). A `tessaloo run` of a
# failing command prints its summary only, exits with the command's code,
# and its saving shows in the card's Quiet runner row. "Add to Claude Code"
# writes the code map server into .mcp.json; once the code map is scanned,
# the command that entry names answers code_map and counts it in the ledger.
# Switched off again, the card says it reads the sessions while on, and
# lists none of the session's figures.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: eco.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "eco.sh: $program is missing" >&2; exit 1; }

name=eco.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 413 480 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
printf '{"name": "shop"}\n' >"$project/package.json"
mkdir -p "$project/src"
printf 'import { total } from "./cart.js";\nconsole.log(total([1, 2]));\n' >"$project/src/app.js"
printf 'export function total(items) { return items.length; }\n' >"$project/src/cart.js"
printf '# Shop\n\nBe brief.' >"$project/CLAUDE.md"

# Claude Code's log of one finished session in this project: 120k of a
# 200k context, asked to run prettier.
logs="$HOME/.claude/projects/$(printf '%s' "$project" | sed 's/[^a-zA-Z0-9]/-/g')"
mkdir -p "$logs"
now=$(date -u +%Y-%m-%dT%H:%M:%SZ)
cat >"$logs/session.jsonl" <<LOG
{"type":"user","sessionId":"feedc0de99","timestamp":"$now","message":{"content":"Run prettier on the src folder"}}
{"type":"assistant","sessionId":"feedc0de99","timestamp":"$now","message":{"id":"m1","model":"claude-sonnet","stop_reason":"end_turn","usage":{"input_tokens":20000,"cache_read_input_tokens":90000,"output_tokens":10000},"content":[{"type":"text","text":"Done."}]}}
LOG

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="/usr/bin:/bin"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"

dump() { cat "$(view_dump)" 2>/dev/null; }
hover_view() {  # window x, y: the pointer rests there
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove $((X + $1)) $((Y + $2))
}
click_shown() {
  local at
  at=$(view_where "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(dump)"
  click_view $at
}

start_program
open_project_by_load "$project"
wait_for 20 view_shows "Eco" || fail "the title bar has no Eco switch: $(dump)"
[[ ! -e "$project/.tessaloo/eco.json" ]] || fail "eco.json was written before Eco Mode was switched"
[[ ! -e "$project/.tessaloo/brief.md" ]] || fail "the brief was written while Eco Mode was off"

# The switch turns Eco Mode on; the pointer rests on it and the card opens.
switch_at=$(view_where "Eco")
click_view $switch_at
saved_on() { grep -q '"on": true' "$project/.tessaloo/eco.json" 2>/dev/null; }
wait_for 10 saved_on || fail "switching Eco Mode on saved no eco.json: $(cat "$project/.tessaloo/eco.json" 2>&1)"
wait_for 10 test -f "$project/.tessaloo/brief.md" || fail "Eco Mode on wrote no project brief"
hover_view $((${switch_at% *} + 2)) $((${switch_at#* } + 2))
wait_for 10 view_shows "Eco Mode" || fail "the Eco card did not open on the switch: $(dump)"
wait_for 10 view_shows "Start fresh with a summary" || fail "the card shows no fresh-start tip: $(dump)"
view_shows "On" || fail "the card does not say Eco Mode is on: $(dump)"

# Add to CLAUDE.md (the quiet runner's row comes first) shows the change;
# the card's overview scrolls by the wheel until the button is in the card.
card_top=$(view_where "Eco Mode" | cut -d ' ' -f 2)
# scroll_into_card TEXT: the wheel over the card until TEXT is drawn inside it.
scroll_into_card() {
  local text=$1 before _
  text_y() { view_where "$text" | cut -d ' ' -f 2; }
  in_card() { local y; y=$(text_y); [[ -n "$y" ]] && ((y < card_top + 330)); }
  # The wheel glides: the text is clicked once it has stopped where it is.
  settled() { local a; a=$(text_y); sleep 0.2; [[ "$(text_y)" == "$a" ]]; }
  for _ in $(seq 12); do
    in_card && wait_for 5 settled && in_card && return 0
    before=$(text_y)
    hover_view 320 $((card_top + 150))
    xdotool click 5
    moved() { [[ "$(text_y)" != "$before" ]]; }
    wait_for 3 moved
  done
  in_card || fail "the wheel did not bring $text into the card: $(dump)"
}
scroll_into_card "Add to CLAUDE.md"
view_shows "Token breakdown" || fail "the card closed while it scrolled: $(dump)"
view_shows "1 session, 120k tokens" || fail "the card shows no token figures of the session: $(dump)"
import -window root "$work/eco-card.png" 2>/dev/null || fail "no screenshot"
click_shown "Add to CLAUDE.md"
wait_for 10 view_shows "tessaloo will add this to CLAUDE.md:" || fail "the preview does not name CLAUDE.md: $(dump)"
view_shows "Write it" || fail "the preview offers no Write it: $(dump)"
click_shown "Write it"
written() { grep -q "tessaloo's quiet runner" "$project/CLAUDE.md"; }
wait_for 10 written || fail "Write it did not add the section: $(cat "$project/CLAUDE.md")"
[[ "$(head -n 3 "$project/CLAUDE.md")" == $'# Shop\n\nBe brief.' ]] || fail "CLAUDE.md lost its text: $(cat "$project/CLAUDE.md")"
[[ "$(tail -c 1 "$project/CLAUDE.md" | od -An -c | tr -d ' ')" == '\n' ]] || fail "CLAUDE.md does not end with a newline"
wait_for 10 view_shows "Written" || fail "no notice says the file was written: $(dump)"

# A quiet run in the project counts in the card's Quiet runner row by the
# reader's next poll (every 5 s).
(cd "$project" && "$program" run sh -c 'seq 1 3000; exit 1' >"$work/run.txt")
[[ $? -eq 1 ]] || fail "tessaloo run did not exit with the command's code"
[[ $(wc -l <"$work/run.txt") -le 42 ]] || fail "tessaloo run printed too much: $(head -n 50 "$work/run.txt")"
grep -q "failed, exit code 1 (3,000 lines in .tessaloo/logs/run-" "$work/run.txt" || fail "no summary: $(cat "$work/run.txt")"
savings_shown() { dump | grep -q -E "^[0-9-]+ [0-9-]+ [0-9.]+k? saved, 1 run$"; }
hover_view 320 $((card_top + 150))
wait_for 6 savings_shown || fail "the saving of the run is not shown within one reader poll: $(dump)"

# Add to Claude Code writes the code map server into the project's .mcp.json;
# the command it names answers code_map from the project's map and counts
# the answer in the ledger.
# A click the card takes while it still glides is lost: it is given again.
for _try in 1 2 3; do
  scroll_into_card "Add to Claude Code"
  click_shown "Add to Claude Code"
  wait_for 5 view_shows "tessaloo will add this to .mcp.json:" && break
done
view_shows "tessaloo will add this to .mcp.json:" || fail "the preview does not name .mcp.json: $(dump)"
click_shown "Write it"
mcp_written() { grep -q '"TESSALOO_PROJECT"' "$project/.mcp.json" 2>/dev/null; }
wait_for 10 mcp_written || fail "Write it did not add the server: $(cat "$project/.mcp.json" 2>&1)"
# The project's code map, built as a user builds it: its code card, then Scan codebase.
hover_view 40 700
card_closed() { ! view_shows "Eco Mode"; }
wait_for 5 card_closed || fail "the Eco card stayed open: $(dump)"
map_open() { view_shows "Scan codebase"; }
for _ in 1 2 3; do
  click_shown "Not scanned"
  wait_for 5 map_open && break
done
map_open || fail "the code card did not open the map: $(dump)"
click_shown "Scan codebase"
wait_for 30 test -f "$project/.tessaloo/map.json" || fail "the project's code map was not built"
/usr/bin/python3 - "$project/.mcp.json" >"$work/mcp.txt" <<'ASK' || fail "the .mcp.json server did not answer: $(cat "$work/mcp.txt")"
import json, os, subprocess, sys
entry = json.load(open(sys.argv[1]))["mcpServers"]["tessaloo"]
env = dict(os.environ, **entry["env"])
lines = [{"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {}},
         {"jsonrpc": "2.0", "id": 2, "method": "tools/call", "params": {"name": "code_map", "arguments": {"path": "."}}}]
run = subprocess.run([entry["command"]] + entry["args"], input="".join(json.dumps(l) + "\n" for l in lines),
                     capture_output=True, text=True, env=env, cwd="/", timeout=20)
answers = [json.loads(l) for l in run.stdout.splitlines()]
print(answers[1]["result"]["content"][0]["text"])
sys.exit(0 if len(answers) == 2 and "isError" not in answers[1]["result"] else 1)
ASK
grep -q "files in the code map" "$work/mcp.txt" || fail "code_map did not answer from the map: $(cat "$work/mcp.txt")"
grep -q '"kind":"map"' "$project/.tessaloo/eco-ledger.jsonl" || fail "the code map answer is not in the ledger"

# Switched off, the card says the sessions are read while it is on, and
# gives none of their figures from before.
map_closed() { ! view_shows "Scan codebase"; }
for _ in 1 2 3; do
  map_closed && break
  xdotool key --window "$window" Escape
  wait_for 5 map_closed
done
saved_off() { grep -q '"on": false' "$project/.tessaloo/eco.json" 2>/dev/null; }
for _ in 1 2 3; do
  click_view $switch_at
  wait_for 5 saved_off && break
done
saved_off || fail "the switch did not turn Eco Mode off: $(cat "$project/.tessaloo/eco.json" 2>&1)"
hover_view $((${switch_at% *} + 2)) $((${switch_at#* } + 2))
card_off() { view_shows "Read while Eco is on"; }
wait_for 10 card_off || fail "the Eco card off does not say the token breakdown is read while on: $(dump)"
# The overview keeps where it was scrolled to: the wheel brings its top back.
for _ in $(seq 12); do
  view_shows "Eco Mode" && break
  hover_view 320 $((card_top + 150))
  xdotool click 4
  wait_for 2 view_shows "Eco Mode"
done
view_shows "Off" || fail "the card does not say Eco Mode is off: $(dump)"
view_shows "Switch it on to read this workspace's sessions (on this machine only) and see where their tokens go." ||
  fail "the card off does not say it reads the sessions once on: $(dump)"
view_shows "1 session, 120k tokens" && fail "the card off still gives the session's figures: $(dump)"
import -window root "$work/eco-off.png" 2>/dev/null || fail "no screenshot"

echo "$name: ok"
