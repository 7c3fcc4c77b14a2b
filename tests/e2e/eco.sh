#!/usr/bin/env bash
# Eco Mode under a virtual X server, on a project whose Claude Code session
# log the script writes in its own home folder: opened from the start page,
# the title bar's "Eco" switch turns Eco Mode on, and the card that opens on
# the switch shows the session's tokens and a tip to start fresh; "Add to
# CLAUDE.md" previews the quiet runner section for CLAUDE.md and "Write it"
# adds it to the project's CLAUDE.md ("Written"). A `tessaloo run` of a
# failing command prints its summary only, exits with the command's code,
# and its saving shows in the card's Quiet runner row.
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
add_y() { view_where "Add to CLAUDE.md" | cut -d ' ' -f 2; }
add_in_card() { local y; y=$(add_y); [[ -n "$y" ]] && ((y < card_top + 330)); }
for _ in $(seq 12); do
  add_in_card && break
  before=$(add_y)
  hover_view 320 $((card_top + 150))
  xdotool click 5
  moved() { [[ "$(add_y)" != "$before" ]]; }
  wait_for 3 moved
done
add_in_card || fail "the wheel did not bring Add to CLAUDE.md into the card: $(dump)"
view_shows "Token breakdown" || fail "the card closed while it scrolled: $(dump)"
view_shows "1 sessions, 120k tokens" || fail "the card shows no token figures of the session: $(dump)"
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
savings_shown() { dump | grep -q -E "^[0-9-]+ [0-9-]+ [0-9.]+k? saved, 1 runs$"; }
hover_view 320 $((card_top + 150))
wait_for 6 savings_shown || fail "the saving of the run is not shown within one reader poll: $(dump)"

echo "$name: ok"
