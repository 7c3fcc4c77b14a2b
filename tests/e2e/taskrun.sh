#!/usr/bin/env bash
# A task's whole road under a virtual X server, with a stand-in Claude Code
# first on the PATH: a task typed in the task box is planned by the Manager;
# from its plan's Details the sheet runs it, and the sheet keeps the job's
# agent log open while the agent writes, its newest line in view, while the
# task's row says what the agent does now and Theo's robot stands at its
# job's card, not in the team room; once the task waits for review the
# sheet lists the file the agent wrote and its job's card the agent's
# report before anything is approved;
# Approve merges the task's branch, and the merge commit is in git log.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: taskrun.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "taskrun.sh: $program is missing" >&2; exit 1; }

name=taskrun.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 193 250 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/greeter"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/bin" "$work/log" "$work/gate"
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"
(cd "$project" && git init -q && printf 'print("hello")\n' >greeter.py && git add . && git commit -qm start) ||
  fail "no project repository"

# The stand-in. As the Manager (its tools leave out Bash) it answers every
# message with a one-job plan for Theo. As Theo it streams its work in three
# steps, each one only once the file of the step before is in
# $FAKE_GATE: the test creates it after it saw the step in the window.
cat >"$work/bin/claude" <<'AGENT'
#!/usr/bin/python3
import json, os, sys, time

log, gate = os.environ["FAKE_AGENT_LOG"], os.environ["FAKE_GATE"]
args = sys.argv[1:]
manager = any("Bash" in a for a in args)
with open(os.path.join(log, "starts.jsonl"), "a") as f:
    f.write(json.dumps({"manager": manager, "cwd": os.getcwd()}) + "\n")

def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()

def event(obj):
    out({"type": "stream_event", "event": obj, "session_id": "sess-fake"})

def wait_for(name):
    while not os.path.exists(os.path.join(gate, name)):
        time.sleep(0.05)

plan = {"plan": {"title": "Add a farewell", "kind": "feature", "approach": "One file says goodbye.",
                 "jobs": [{"title": "Write the farewell", "agent": "Theo",
                           "prompt": "Write farewell.txt beside the greeter.", "touch": ["./"]}]}}
out({"type": "system", "subtype": "init", "session_id": "sess-fake", "tools": ["Write"]})
for line in sys.stdin:
    if json.loads(line).get("type") != "user":
        continue
    if manager:
        out({"type": "assistant", "message": {"id": "m0", "content": [{"type": "text", "text": json.dumps(plan)}]}})
        out({"type": "result", "subtype": "success", "is_error": False})
        continue
    event({"type": "message_start", "message": {"id": "m1"}})
    event({"type": "content_block_start", "index": 0, "content_block": {"type": "text"}})
    for n in range(1, 31):
        event({"type": "content_block_delta", "index": 0,
               "delta": {"type": "text_delta", "text": "Checked part %d of the greeter.\n\n" % n}})
    wait_for("1")
    event({"type": "content_block_delta", "index": 0,
           "delta": {"type": "text_delta", "text": "Now writing the farewell beside it."}})
    event({"type": "content_block_stop", "index": 0})
    wait_for("2")
    path = os.path.join(os.getcwd(), "farewell.txt")
    with open(path, "w") as f:
        f.write("goodbye\n")
    out({"type": "assistant", "message": {"id": "m2", "content": [
        {"type": "tool_use", "id": "tool-1", "name": "Write", "input": {"file_path": path, "content": "goodbye\n"}}]}})
    out({"type": "user", "message": {"content": [{"type": "tool_result", "tool_use_id": "tool-1", "content": "written"}]}})
    wait_for("3")
    out({"type": "assistant", "message": {"id": "m3", "content": [{"type": "text", "text": "Done: farewell.txt"}]}})
    out({"type": "result", "subtype": "success", "is_error": False})
AGENT
chmod +x "$work/bin/claude"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin" FAKE_AGENT_LOG="$work/log"
export FAKE_GATE="$work/gate"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"

dump() { cat "$(view_dump)" 2>/dev/null; }
shows() { grep -q -F -x -- "$1" <(dump | cut -d ' ' -f 3-); }
# The place (x y) the text is drawn at last: the sheet is drawn after the cards under it.
last_at() { dump | grep -F -- " $1" | grep -E -- "^[0-9-]+ [0-9-]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" |
  tail -n 1 | cut -d ' ' -f 1,2; }
click_last() {
  local at
  at=$(last_at "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(dump)"
  click_view $at
  sleep 0.3
}
y_of() { local at; at=$(last_at "$1"); printf '%s' "${at#* }"; }

start_program
open_project_by_load "$project"
wait_for 20 shows "Auto" || fail "the project did not open on its task page: $(dump)"

# Typed into the task box and sent: the Manager plans it.
xdotool type --window "$window" --delay 30 "Add a farewell to the greeter"
xdotool key --window "$window" Return
wait_for 20 shows "Add a farewell" || fail "the Manager's plan did not come: $(dump)"
grep -q '"manager": true' "$work/log/starts.jsonl" || fail "the Manager never started"

# The plan unfolds under its row; its Details open the sheet, whose Run plan runs it.
click_last "Add a farewell"
wait_for shows "Details" || fail "the planned task's row did not unfold its plan: $(dump)"
click_last "Details"
wait_for shows "Run plan" || fail "Details did not open the task's sheet: $(dump)"
shows "Add a farewell to the greeter" || fail "the sheet does not show the task's whole text: $(dump)"
click_last "Run plan"

# The agent's first lines are in the sheet's open log while it runs, its
# newest line in view (between the sheet's title and its Stop button) and
# the oldest scrolled away above; the row says what it writes now.
wait_for 20 shows "Checked part 30 of the greeter." || fail "the running agent's lines are not shown: $(dump)"
title=$(y_of "Add a farewell")
stop=$(y_of "Stop")
# In view: below the sheet's title and above the body's end, a row's height above Stop.
in_view() { local y; y=$(y_of "$1"); [[ -n "$y" ]] && (( y > title && y < stop - 30 )); }
# The text stays where it is, the body's scrolling done.
still() { local y; y=$(y_of "$1"); sleep 0.2; [[ -n "$y" && "$(y_of "$1")" == "$y" ]]; }
wait_for in_view "Checked part 30 of the greeter." ||
  fail "the newest line (y $(y_of "Checked part 30 of the greeter.")) is not in view between the sheet's title ($title) and Stop ($stop): $(dump)"
# The dump names what is painted: a line scrolled away is not in it.
shows "Checked part 1 of the greeter." && fail "the log did not scroll: its first line is still in view"
row_says() { dump | grep -q -E -- " Theo · Checked part 30 of the greeter\. · job 1 of 1\$"; }
wait_for row_says || fail "the task's row does not say what the agent writes now: $(dump)"
wait_for still "Checked part 30 of the greeter." || fail "the log did not stop scrolling"
in_view "Checked part 30 of the greeter." || fail "the log scrolled its newest line out of view: $(dump)"
import -window root "$work/live.png" 2>/dev/null || fail "no screenshot"

# Closed, the sheet leaves the row in sight; the plan's Details open it again
# on the running job, its log at its newest line.
xdotool key --window "$window" Escape
sheet_gone() { ! shows "Theo is working"; }
wait_for sheet_gone || fail "Escape did not close the sheet: $(dump)"
import -window root "$work/row.png" 2>/dev/null || fail "no screenshot"
row_says || fail "the row lost what the agent writes once the sheet closed"
# Theo's robot (its colour #34B27B, 24 by 18 pixels at 36) has flown from
# the team room to its job's card in the Workstation: one robot-sized patch
# of its colour between the task's title and the plan's Details, none in
# the room, which still shows the others (Juno among them).
robots() {
  convert "$1" -alpha off -fill black -opaque white -fill white -opaque '#34B27B' -fill black +opaque white \
    -define connected-components:verbose=true -define connected-components:area-threshold=20 \
    -connected-components 8 null: 2>/dev/null |
    awk '$NF ~ /255,255,255/ { split($2, a, /[x+]/); if (a[1] >= 20 && a[2] >= 12) print a[3], a[4] }'
}
landed() {
  import -window root "$work/landed.png" 2>/dev/null || return 1
  local found top bottom
  found=$(robots "$work/landed.png")
  top=$(y_of "Add a farewell") bottom=$(y_of "Details")
  [[ $(wc -l <<<"$found") -eq 1 && -n "$found" ]] || return 1
  set -- $found
  (( $2 > top && $2 < bottom ))
}
wait_for landed || fail "Theo's robot is not at its job's card: robot-sized patches at '$(robots "$work/landed.png" | tr '\n' ';')'"
room_y=$(y_of "Juno")
[[ -n "$room_y" ]] || fail "the team room does not show Juno: $(dump)"
dump | grep -q -E -- "^[0-9]+ $room_y Theo\$" && fail "Theo is still named in the team room while it works"
click_last "Details"
wait_for shows "Theo is working" || fail "Details did not open the running task's sheet: $(dump)"
wait_for in_view "Checked part 30 of the greeter." || fail "the sheet opened on a running job is not at its newest line: $(dump)"

touch "$work/gate/1"
wait_for in_view "Now writing the farewell beside it." || fail "the log did not follow a line written later: $(dump)"
touch "$work/gate/2"
# A tool's name and the file it works on.
writes() { dump | grep -q -E -- " Theo · Write .*/farewell\.txt · job 1 of 1\$"; }
wait_for writes || fail "the row does not say the agent writes farewell.txt: $(dump)"

# Review lists the file before anything is approved.
touch "$work/gate/3"
wait_for 20 shows "Needs review" || fail "the task did not come to review: $(dump)"
wait_for shows "Back to backlog" || fail "the sheet shows no review buttons: $(dump)"
# The body ends above the field that asks for changes, over the row of buttons.
field=$(( $(y_of "Back to backlog") - 80 ))
listed() { local y; y=$(y_of "A  farewell.txt"); [[ -n "$y" ]] && (( y > title && y < field )); }
wait_for listed || fail "Review does not show farewell.txt as added, in view above Approve: $(dump)"
wait_for still "A  farewell.txt" && listed || fail "the changed files did not stay in view: $(dump)"
shows "1 file changed" || fail "Review does not count the changed files: $(dump)"
# The job's card says what its agent reported, in view above Approve.
reported() { local y; y=$(y_of "Done: farewell.txt"); [[ -n "$y" ]] && (( y > title && y < field )); }
wait_for reported || fail "Review does not show the agent's report on its job's card before Approve: $(dump)"
shows "Not all of these are its edits" && fail "a task on its own branch shows the folder warning"
import -window root "$work/review.png" 2>/dev/null || fail "no screenshot"
[[ -z "$(cd "$project" && git log --merges --oneline)" ]] || fail "something was merged before Approve"
[[ ! -e "$project/farewell.txt" ]] || fail "farewell.txt is in the project before Approve"

# The notice that the task waits for review keeps clear of the sheet's
# buttons: Approve takes the click while it still shows.
dump | grep -q -F -- " is ready for your review." || fail "no notice said the task is ready for review: $(dump)"
click_last "Approve"
merged() { [[ -n "$(cd "$project" && git log --merges --oneline main)" ]]; }
wait_for 20 merged || fail "Approve made no merge commit: $(cd "$project" && git log --oneline --graph)"
[[ "$(cat "$project/farewell.txt" 2>/dev/null)" == "goodbye" ]] || fail "farewell.txt is not in the project after Approve"
wait_for shows "In your project. See it in the App Manager card." || fail "the sheet does not say the task is in the project: $(dump)"
shows "1 file changed" || fail "the approved task does not list its file"
(cd "$project" && git log --merges --format=%s main | grep -q "task/") || fail "the merge commit does not name the task's branch"

# The job's card opens the job's page, which holds its report under its prompt.
# The sheet grows its approved line first: the card is clicked once it stays put.
wait_for still "Write the farewell" || fail "the job's card did not stay in place: $(dump)"
page_open() { shows "Report"; }
for try in 1 2 3; do
  click_last "Write the farewell"
  wait_for 5 page_open && break
done
page_open || fail "the job's page shows no report: $(dump)"
shows "Done: farewell.txt" || fail "the job's page does not hold the agent's report: $(dump)"
shows "Write farewell.txt beside the greeter." || fail "the job's page lost its prompt: $(dump)"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "taskrun.sh: a typed task was planned by the Manager, its run's log was followed in its sheet while the agent wrote, Theo's robot stood at its job's card, Review listed farewell.txt and the agent's report before Approve, Approve made the merge commit in git log, and the job's page held the report"
