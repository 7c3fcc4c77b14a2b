#!/usr/bin/env bash
# The Workstation card and the Agents sheet under a virtual X server, with a
# stand-in Claude Code first on the PATH: six tasks typed in the task box,
# one run to review and three run and approved, show the three counts on
# the card's tabs; a click on a tab shows that list, the completed newest
# first; a click on a backlog row unfolds its plan, whose Details open the
# task sheet. The first open writes the built-in
# crew; in the Agents sheet, Add puts "Agent 5" after it into agents.json;
# its editor renames it "Ada", which Save writes to agents.json and the
# sheet shows; Remove, confirmed, takes it out again.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: station.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "station.sh: $program is missing" >&2; exit 1; }

name=station.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 187 250 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/bin" "$work/log"
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"
(cd "$project" && git init -q && printf 'shop\n' >README.md && git add . && git commit -qm start) ||
  fail "no project repository"

# The stand-in Claude Code. As the Manager (its tools leave out Bash) it
# answers the n-th task it is sent with a one-job plan for Theo titled by
# the n-th line of $FAKE_TITLES, the tasks being typed in that order; as
# Theo it writes a file of its own and ends.
printf '%s\n' "Dark mode" "First page" "Second page" "Third page" "Add the cart" "Fix the prices" >"$work/titles"
cat >"$work/bin/claude" <<'AGENT'
#!/usr/bin/python3
import fcntl, json, os, sys

log = os.environ["FAKE_AGENT_LOG"]
manager = any("Bash" in a for a in sys.argv[1:])

def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()

def next_title():
    with open(os.path.join(log, "planned"), "a+") as counter:
        fcntl.flock(counter, fcntl.LOCK_EX)
        counter.seek(0)
        n = len(counter.read())
        counter.write("x")
    return open(os.environ["FAKE_TITLES"]).read().splitlines()[n]

out({"type": "system", "subtype": "init", "session_id": "sess-fake", "tools": ["Write"]})
for line in sys.stdin:
    if json.loads(line).get("type") != "user":
        continue
    if manager:
        title = next_title()
        plan = {"plan": {"title": title, "kind": "feature", "approach": "One file.",
                         "jobs": [{"title": "Write it", "agent": "Theo", "prompt": "Write the file.", "touch": ["./"]}]}}
        out({"type": "assistant", "message": {"id": "m0", "content": [{"type": "text", "text": json.dumps(plan)}]}})
        out({"type": "result", "subtype": "success", "is_error": False})
        continue
    path = os.path.join(os.getcwd(), "work-%d.txt" % os.getpid())
    with open(path, "w") as f:
        f.write("done\n")
    out({"type": "assistant", "message": {"id": "m2", "content": [
        {"type": "tool_use", "id": "tool-1", "name": "Write", "input": {"file_path": path, "content": "done\n"}}]}})
    out({"type": "user", "message": {"content": [{"type": "tool_result", "tool_use_id": "tool-1", "content": "written"}]}})
    out({"type": "assistant", "message": {"id": "m3", "content": [{"type": "text", "text": "Done"}]}})
    out({"type": "result", "subtype": "success", "is_error": False})
AGENT
chmod +x "$work/bin/claude"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin" FAKE_AGENT_LOG="$work/log"
export FAKE_TITLES="$work/titles"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

shows() { [[ -n "$(where_any "$1")" ]]; }
where_any() { grep -m 1 -E -- "^[0-9]+ [0-9]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" "$work/views.txt" 2>/dev/null; }
# The text shown right after the first line that says $1 (a tab's count).
after() { grep -A 1 -m 1 -E -- "^[0-9]+ [0-9]+ $1\$" "$work/views.txt" | tail -n 1 | cut -d ' ' -f 3-; }
click_at() {
  xdotool mousemove --window "$window" "$1" "$2"
  sleep 0.3
  xdotool click --window "$window" 1
  sleep 0.6
}
click_text() {
  local line
  line=$(where_any "$1")
  [[ -n "$line" ]] || fail "'$1' is not shown: $(cat "$work/views.txt")"
  set -- $line
  click_at "$1" "$2"
}
members() {
  /usr/bin/python3 -c '
import json, sys
print(" ".join(m["name"] for m in json.load(open(sys.argv[1]))["agents"]))' "$project/.tessaloo/agents.json" 2>/dev/null
}

start_program
open_project_by_load "$project"
# The first open wrote the built-in crew.
crew="Theo Juno Otto Nadia"
crew_written() { [[ "$(members)" == "$crew" ]]; }
wait_for crew_written || fail "the first open did not write the built-in crew: '$(members)'"
wait_for shows "Workstation" || fail "the task page shows no Workstation card: $(cat "$work/views.txt")"
# Its header carries the round badge's icon right of the title, on its row.
header_badge() {
  awk -v icon=$'\xee\x90\x92' '
    $3 == "Workstation" { tx = $1; ty = $2 }
    $3 == icon { ix[++n] = $1; iy[n] = $2 }
    END { for (i = 1; i <= n; i++) if (ix[i] > tx && iy[i] - ty < 12 && ty - iy[i] < 12) found = 1; exit !found }
  ' "$work/views.txt"
}
wait_for header_badge || fail "the Workstation header shows no badge: $(cat "$work/views.txt")"

# The tasks, typed into the task box; the Manager plans each.
for title in $(tr ' ' '_' <"$work/titles"); do
  title=${title//_/ }
  xdotool type --window "$window" --delay 30 "$title"
  xdotool key --window "$window" Return
  wait_for 20 shows "$title" || fail "the task '$title' typed in the task box was not planned: $(cat "$work/views.txt")"
done
# The last text drawn as $1 (the sheet is drawn over the card).
click_last() {
  local line
  line=$(grep -E -- "^[0-9]+ [0-9]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" "$work/views.txt" | tail -n 1)
  [[ -n "$line" ]] || fail "'$1' is not shown: $(cat "$work/views.txt")"
  set -- $line
  click_at "$1" "$2"
}
# run_task TITLE [approve]: its plan's Details, Run plan, until it waits for
# review; with approve, Approve puts it into the project. The sheet closes.
run_task() {
  click_last "$1"
  wait_for shows "Details" || fail "the task '$1' did not unfold its plan: $(cat "$work/views.txt")"
  click_last "Details"
  wait_for shows "Run plan" || fail "Details did not open the sheet of '$1': $(cat "$work/views.txt")"
  click_last "Run plan"
  wait_for 30 shows "Back to backlog" || fail "the task '$1' did not come to review: $(cat "$work/views.txt")"
  if [[ "${2:-}" == approve ]]; then
    click_last "Approve"
    wait_for 20 shows "In your project. See it in the App Manager card." ||
      fail "Approve did not put '$1' into the project: $(cat "$work/views.txt")"
  fi
  xdotool key --window "$window" Escape
  sheet_gone() { ! shows "Back to backlog" && ! shows "In your project. See it in the App Manager card."; }
  wait_for sheet_gone || fail "Escape did not close the sheet of '$1'"
}
run_task "Dark mode"
# Each is approved in a second of its own: tasks.json keeps when in seconds.
for title in "First page" "Second page" "Third page"; do
  approved_at=$(date +%s)
  run_task "$title" approve
  later() { (( $(date +%s) > approved_at )); }
  wait_for later
done
counts() { [[ "$(after Backlog) $(after Review) $(after Completed)" == "2 1 3" ]]; }
wait_for counts || fail "the tabs count '$(after Backlog) $(after Review) $(after Completed)', not '2 1 3'"
shows "Add the cart" || fail "the Backlog tab does not list its tasks"
shows "Dark mode" && fail "the Review task shows on the Backlog tab"

click_text "Review"
wait_for shows "Dark mode" || fail "a click on Review did not show its list"
shows "Add the cart" && fail "the backlog still shows on the Review tab"
click_text "Completed"
wait_for shows "Third page" || fail "a click on Completed did not show its list"
# Each approved task's row lists what it changed: the first two are in view.
newest=$(where_any "Third page" | cut -d ' ' -f 2)
older=$(where_any "Second page" | cut -d ' ' -f 2)
[[ -n "$newest" && -n "$older" ]] || fail "the Completed list does not show its newest two: $(cat "$work/views.txt")"
(( newest < older )) || fail "the Completed list is not newest first"

click_text "Backlog"
wait_for shows "Fix the prices" || fail "a click on Backlog did not show it again"
click_text "Fix the prices"
wait_for shows "Details" || fail "a click on a backlog row did not unfold its plan: $(cat "$work/views.txt")"
click_last "Details"
wait_for shows "Run plan" || fail "the plan's Details did not open the task sheet: $(cat "$work/views.txt")"
xdotool key --window "$window" Escape
sheet_closed() { ! shows "Run plan"; }
wait_for sheet_closed || fail "Escape did not close the task sheet"

# The team room's Agents button: the settings glyph in the prompt panel, the lowest one on the page.
glyph=$(printf '\xee\x85\x94')
agents_button=$(grep -F -- " $glyph" "$work/views.txt" | sort -n -k 2 | tail -n 1)
[[ -n "$agents_button" ]] || fail "the team room shows no Agents button"
set -- $agents_button
click_at "$1" "$2"
wait_for shows "4 of 10" || fail "the Agents button did not open the sheet: $(cat "$work/views.txt")"
click_text "Add"
added() { [[ "$(members)" == "$crew Agent 5" ]]; }
wait_for added || fail "Add did not write Agent 5 to agents.json: '$(members)'"
wait_for shows "5 of 10" || fail "the sheet does not count the new agent"

# The editor holds the new agent: a click in its Name field, under the
# field's label, gives it the keys.
name_label=$(where_any "Name")
[[ -n "$name_label" ]] || fail "the agent editor shows no Name field: $(cat "$work/views.txt")"
set -- $name_label
click_at "$1" $(( $2 + 30 ))
xdotool key --window "$window" ctrl+a
xdotool type --window "$window" --delay 40 "Ada"

# The editor scrolls: wheel down over it until its buttons are in the window.
set -- $(where_any "Name")
xdotool mousemove --window "$window" "$1" "$2"
xdotool click --repeat 40 --delay 30 --window "$window" 5
# Its buttons, in view now (the dump names what is painted), offer to
# discard the changed name.
wait_for shows "Discard" || fail "a changed name shows no Discard: $(cat "$work/views.txt")"
members_now=$(members)
[[ "$members_now" == "$crew Agent 5" ]] || fail "typing in the editor changed agents.json before Save: '$members_now'"
sleep 0.8
click_text "Save"
renamed() { [[ "$(members)" == "$crew Ada" ]]; }
wait_for renamed || fail "Save did not write the new name to agents.json: '$(members)'"
ada_row() { grep -qE -- "^[0-9]+ [0-9]+ Ada\$" "$work/views.txt" && ! shows "Discard"; }
wait_for ada_row || fail "the sheet does not show the saved name: $(cat "$work/views.txt")"
shows "Agent 5" && fail "the old name still shows after Save"

remove_y=$(where_any "Remove" | cut -d ' ' -f 2)
(( remove_y > 0 && remove_y < 790 )) || fail "the editor did not scroll its Remove button into view: $(where_any "Remove")"
click_text "Remove"
wait_for shows "Ada leaves the team." || fail "Remove asked nothing: $(cat "$work/views.txt")"
# The dialog is drawn after the sheet: its Remove is the last one.
line=$(grep -E -- "^[0-9]+ [0-9]+ Remove\$" "$work/views.txt" | tail -n 1)
set -- $line
click_at "$1" "$2"
removed() { [[ "$(members)" == "$crew" ]]; }
wait_for removed || fail "the confirmed removal left '$(members)' in agents.json"
stop_program

echo "station.sh: the Workstation counted 2, 1 and 3 tasks, switched its lists by click, opened a task's sheet from its row's plan, and the Agents sheet added Agent 5, renamed it Ada with its editor and removed it in agents.json"
