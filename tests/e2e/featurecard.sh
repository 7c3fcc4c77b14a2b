#!/usr/bin/env bash
# A feature card under a virtual X server: a project is loaded from the
# start page; a click on its "code" card opens the map, which has no cards;
# "Add a feature" asks for a name, and Enter puts the feature's card on the
# board, "Not built", with its card panel open (the program writes it to
# map.json a little later); Build starts a stand-in coding agent with the
# feature's prompt in a terminal of its own; once that agent has finished
# the card says "Needs review", and Approve makes it "Built", in map.json
# too, and so it is again after a restart.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: featurecard.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "featurecard.sh: $program is missing" >&2; exit 1; }

name=featurecard.sh
source "$(dirname "$0")/lib/run.sh"

source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/settings" "$work/elsewhere" "$work/bin"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
unset TESSALOO_STATS

repo="$work/demo"
mkdir -p "$repo/web/src"
cat >"$repo/web/src/main.ts" <<'TS'
export function start() { return "hello"; }
TS
git -C "$repo" init -q
git -C "$repo" add -A
git -C "$repo" -c user.name=t -c user.email=t@t commit -qm "fixture"
map="$repo/.tessaloo/map.json"

# The stand-in Claude Code: asked for its version (the program looks at
# the agents it finds), it gives one; started to build, it keeps its
# arguments, one a line, says what it builds, leaves a file behind and
# ends, as a build's agent does once done.
cat >"$work/bin/claude" <<'AGENT'
#!/bin/sh
case " $* " in
  *" --permission-mode "*) ;;
  *) echo "1.0.0 (Claude Code)"; exit 0 ;;
esac
printf '%s\n' "$@" >"$FAKE_AGENT_ARGS"
echo "stand-in agent building"
echo "built" >login.txt
sleep 1
echo "stand-in agent done"
AGENT
chmod +x "$work/bin/claude"
export FAKE_AGENT_ARGS="$work/agent.args" PATH="$work/bin:$PATH"

source "$(dirname "$0")/lib/program.sh"

# 1. The code card opens the empty map, which offers a feature card.
start_program
open_project_by_load "$repo"
wait_for view_shows "Not scanned" || fail "the code card does not say Not scanned: $(cat "$(view_dump)")"
map_open() { view_shows "No code map yet"; }
for try in 1 2 3; do
  click_view $(view_where "Not scanned")
  wait_for 5 map_open && break
done
map_open || fail "a click on the code card did not open the map: $(cat "$(view_dump)")"
wait_for view_shows "Add a feature" || fail "the empty map offers no Add a feature: $(cat "$(view_dump)")"

# 2. Add a feature: its name, then Enter.
form_open() { view_shows "Cancel"; }
for try in 1 2 3; do
  click_view $(view_where "Add a feature")
  wait_for 5 form_open && break
done
form_open || fail "Add a feature opened no form: $(cat "$(view_dump)")"
xdotool windowfocus --sync "$window" 2>/dev/null
xdotool type --window "$window" --delay 40 "Login page"
xdotool key --window "$window" Return
card_shown() { view_shows "Login page" && view_shows "Not built"; }
wait_for card_shown || fail "no card of the new feature, not built: $(cat "$(view_dump)")"
view_shows "Cancel" && fail "the form stayed open after the feature was added"
saved_draft() { grep -q '"key": "f:1"' "$map" 2>/dev/null && grep -q '"stage": "draft"' "$map"; }
wait_for saved_draft || fail "map.json holds no draft feature card: $(cat "$map" 2>&1 | head -c 800)"
grep -q '"name": "Login page"' "$map" || fail "map.json does not name the feature: $(head -c 800 "$map")"
[[ ! -e "$FAKE_AGENT_ARGS" ]] || fail "an agent started before Build"

# 3. Its panel (opened on the new card) offers Build: the stand-in agent
# runs with the feature's prompt; once it has ended, the card needs a review.
panel_build() { view_shows "Build"; }
wait_for panel_build || fail "the new card's panel offers no Build: $(cat "$(view_dump)")"
agent_ran() { [[ -s "$FAKE_AGENT_ARGS" ]]; }
for try in 1 2 3; do
  click_view $(view_where "Build")
  wait_for 5 agent_ran && break
done
agent_ran || { import -window root "$work/nobuild.png"; fail "Build started no agent: $(cat "$(view_dump)")"; }
grep -q -x -- "acceptEdits" "$FAKE_AGENT_ARGS" || fail "the agent was not told to accept edits: $(cat "$FAKE_AGENT_ARGS")"
grep -q "Login page" "$FAKE_AGENT_ARGS" || fail "the agent's prompt does not name the feature: $(cat "$FAKE_AGENT_ARGS")"
wait_for test -f "$repo/login.txt" || fail "the agent did not run in the project's folder"
building_saved() { grep -q '"stage": "building"' "$map" 2>/dev/null; }
wait_for building_saved || fail "map.json does not say the feature is building: $(head -c 800 "$map")"
# Whatever the window shows now, the map is a click on its code card away.
back_to_map() {
  view_shows "Login page" && return 0
  if view_shows Terminals; then
    xdotool key --window "$window" ctrl+shift+k
  elif view_shows "Code map"; then
    click_view $(view_where "Code map")
  fi
  return 1
}
review() { back_to_map && view_shows "Needs review" && view_shows "Approve"; }
wait_for 30 review || fail "the card never said Needs review: $(cat "$(view_dump)")"
review_saved() { grep -q '"stage": "review"' "$map" 2>/dev/null; }
wait_for review_saved || fail "map.json does not say the feature waits for review: $(head -c 800 "$map")"

# 4. Approve: built, on the card and in map.json.
built() { view_shows "Built" && ! view_shows "Approve"; }
for try in 1 2 3; do
  click_view $(view_where "Approve")
  wait_for 5 built && break
done
built || fail "Approve did not make the feature Built: $(cat "$(view_dump)")"
done_saved() { grep -q '"stage": "done"' "$map" 2>/dev/null; }
wait_for done_saved || fail "map.json does not say the feature is done: $(head -c 800 "$map")"
stop_program

# 5. After a restart the map the program wrote brings the card back, built.
start_program demo
wait_for view_shows "Code map" || fail "the task page shows no code card after the restart: $(cat "$(view_dump)")"
built_again() { view_shows "Built"; }
for try in 1 2 3; do
  click_view $(view_where "Code map")
  wait_for 5 built_again && break
done
built_again || fail "after a restart the map shows no built feature card: $(cat "$(view_dump)")"
# Its title bar is above its stage: a click there opens its panel, which names it.
named() { view_shows "Login page"; }
for try in 1 2 3; do
  read -r stage_x stage_y <<<"$(view_where "Built")"
  click_view "$stage_x" $((stage_y - 40))
  wait_for 5 named && break
done
named || fail "the built card's panel does not name Login page: $(cat "$(view_dump)")"
stop_program
echo "featurecard.sh: a feature added on the board was built by the stand-in agent, needed a review, was approved on its card and came back after a restart"
