#!/usr/bin/env bash
# A terminal card's agent bar under a virtual X server, with a stand-in
# Claude Code first on the PATH: a project is loaded from the start page and
# its terminals shown; while the card's shell waits at its prompt the card
# offers "Claude", and its "Choose coding agent" menu lists Claude Code to
# open there; a click on "Claude" runs the agent in that terminal, in the
# project's folder, and the bar goes while the agent runs; once the agent
# has ended and the shell is back at its prompt, the bar is offered again.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: agentbar.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "agentbar.sh: $program is missing" >&2; exit 1; }

name=agentbar.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 162 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/bin" "$work/shop"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

# The stand-in Claude Code: asked for its version it gives one; started in
# a terminal it notes where it runs, waits for a line and ends.
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
case " $* " in
  *" --version "*) echo "1.0.0 (Claude Code)"; exit 0 ;;
esac
pwd >"$FAKE_AGENT_RAN"
echo "stand-in agent waiting"
read -r line
echo "stand-in agent done"
AGENT
chmod +x "$work/bin/claude"
export FAKE_AGENT_RAN="$work/agent.ran" PATH="$work/bin:$PATH"

source "$(dirname "$0")/lib/program.sh"

start_program
open_project_by_load "$work/shop"
show_terminals
claude_offered() { view_shows "Claude"; }
wait_for 20 claude_offered || fail "the card at its shell's prompt offers no Claude: $(cat "$(view_dump)")"

# Its menu lists the installed agent to open there.
menu_open() { view_shows "Claude Code" && view_shows "Open"; }
chooser=$(grep -- " $(printf '\xee\x81\xad')\$" "$(view_dump)" | sort -n -k 1 | awk -v x="$(view_where Claude | cut -d ' ' -f 1)" '$1 > x { print $1, $2; exit }')
[[ -n "$chooser" ]] || fail "the bar has no Choose coding agent button: $(cat "$(view_dump)")"
for try in 1 2 3; do
  click_view $chooser
  wait_for 5 menu_open && break
done
menu_open || fail "Choose coding agent opened no menu with Claude Code to open: $(cat "$(view_dump)")"
xdotool key --window "$window" Escape
menu_closed() { ! view_shows "Open"; }
wait_for menu_closed || fail "Escape did not close the agent menu"

# A click on Claude runs the agent in that terminal; the bar goes meanwhile.
agent_ran() { [[ -s "$FAKE_AGENT_RAN" ]]; }
for try in 1 2 3; do
  click_view $(view_where "Claude")
  wait_for 5 agent_ran && break
done
agent_ran || fail "a click on Claude started no agent: $(cat "$(view_dump)")"
[[ "$(cat "$FAKE_AGENT_RAN")" == "$work/shop" ]] || fail "the agent ran in $(cat "$FAKE_AGENT_RAN"), not the project"
bar_gone() { ! view_shows "Claude"; }
wait_for bar_gone || fail "the bar stayed while the agent runs: $(cat "$(view_dump)")"

# The agent ends: back at the prompt, the bar is offered again.
xdotool type --window "$window" --delay 40 "bye"
xdotool key --window "$window" Return
wait_for 20 claude_offered || fail "back at the prompt the card offers no Claude again: $(cat "$(view_dump)")"
stop_program
echo "agentbar.sh: a card at its shell's prompt offered Claude and its menu, ran the agent there on a click, hid the bar meanwhile and offered it again at the prompt"
