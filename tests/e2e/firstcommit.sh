#!/usr/bin/env bash
# A first approval on a machine where git was never told who commits, under
# a virtual X server with a stand-in Claude Code first on the PATH, from an
# empty settings folder and a home of its own: the task is planned and run
# from its sheet; Approve asks for the name and e-mail address in the sheet
# instead of failing; a half-filled answer is told what is missing; with
# "For all my projects" on, Approve sets them in the home's git settings,
# commits the task with them and merges it.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: firstcommit.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "firstcommit.sh: $program is missing" >&2; exit 1; }

name=firstcommit.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 197 250 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/greeter"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/bin" "$work/log"
# No git settings of the machine's, none of the user's: nobody to commit as.
export GIT_CONFIG_NOSYSTEM=1
unset GIT_CONFIG_GLOBAL GIT_AUTHOR_NAME GIT_AUTHOR_EMAIL GIT_COMMITTER_NAME GIT_COMMITTER_EMAIL EMAIL
(cd "$project" && git init -q -b main && printf 'print("hello")\n' >greeter.py && git add . &&
  git -c user.name=Fixture -c user.email=fixture@example.invalid commit -qm start) || fail "no project repository"
[[ ! -e "$HOME/.gitconfig" ]] || fail "the home already has git settings"

# The stand-in: as the Manager (its tools leave out Bash) it answers with a
# one-job plan for Theo; as Theo it writes farewell.txt and is done.
cat >"$work/bin/claude" <<'AGENT'
#!/usr/bin/python3
import json, os, sys

args = sys.argv[1:]
manager = any("Bash" in a for a in args)

def out(obj):
    sys.stdout.write(json.dumps(obj) + "\n")
    sys.stdout.flush()

plan = {"plan": {"title": "Add a farewell", "kind": "feature", "approach": "One file says goodbye.",
                 "jobs": [{"title": "Write the farewell", "agent": "Theo",
                           "prompt": "Write farewell.txt beside the greeter.", "touch": ["./"]}]}}
out({"type": "system", "subtype": "init", "session_id": "sess-fake", "tools": ["Write"]})
for line in sys.stdin:
    if json.loads(line).get("type") != "user":
        continue
    if manager:
        out({"type": "assistant", "message": {"id": "m0", "content": [{"type": "text", "text": json.dumps(plan)}]}})
    else:
        path = os.path.join(os.getcwd(), "farewell.txt")
        with open(path, "w") as f:
            f.write("goodbye\n")
        out({"type": "assistant", "message": {"id": "m1", "content": [{"type": "text", "text": "Done: farewell.txt"}]}})
    out({"type": "result", "subtype": "success", "is_error": False})
AGENT
chmod +x "$work/bin/claude"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY

source "$(dirname "$0")/lib/program.sh"

dump() { cat "$(view_dump)" 2>/dev/null; }
shows() { grep -q -F -x -- "$1" <(dump | cut -d ' ' -f 3-); }
# The place (x y) the text is drawn at last: the sheet is drawn after the cards under it.
last_at() { dump | grep -E -- "^[0-9-]+ [0-9-]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" |
  tail -n 1 | cut -d ' ' -f 1,2; }
# A field of the form sits under its label, which the dump names.
click_field() {
  local at
  at=$(last_at "$1")
  [[ -n "$at" ]] || fail "no field labelled '$1': $(dump)"
  click_view ${at% *} $(( ${at#* } + 33 ))
  sleep 0.3
}
click_last() {
  local at
  at=$(last_at "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(dump)"
  click_view $at
  sleep 0.3
}

start_program
open_project_by_load "$project"
wait_for 20 shows "Auto" || fail "the project did not open on its task page: $(dump)"

xdotool type --window "$window" --delay 30 "Add a farewell to the greeter"
xdotool key --window "$window" Return
wait_for 20 shows "Add a farewell" || fail "the Manager's plan did not come: $(dump)"
click_last "Add a farewell"
wait_for shows "Details" || fail "the planned task's row did not unfold its plan: $(dump)"
click_last "Details"
wait_for shows "Run plan" || fail "Details did not open the task's sheet: $(dump)"
click_last "Run plan"
wait_for 30 shows "Needs review" || fail "the task did not come to review: $(dump)"
wait_for shows "Approve" || fail "the sheet shows no Approve: $(dump)"

# Approve asks for the name and e-mail address instead of failing.
click_last "Approve"
wait_for 20 shows "For all my projects" || fail "Approve did not ask for git's name and e-mail address: $(dump)"
shows "The task could not be committed" && fail "the approval failed instead of asking: $(dump)"
shows "Needs review" || fail "the task left review while it waits for the identity: $(dump)"
[[ -z "$(cd "$project" && git log --merges --oneline main)" ]] || fail "something was merged before the identity was given"
import -window root "$work/asked.png" 2>/dev/null || fail "no screenshot"

# Half filled, it says what is missing and commits nothing.
click_field "Name"
xdotool type --window "$window" --delay 30 "Ada Lovelace"
wait_for shows "Give your e-mail address" || fail "the half-filled form does not say what is missing: $(dump)"
click_last "Approve"
sleep 1
[[ -z "$(cd "$project" && git log --merges --oneline main)" ]] || fail "a half-filled form approved the task"
shows "For all my projects" || fail "the form went after a half-filled Approve: $(dump)"

click_field "E-mail"
xdotool type --window "$window" --delay 30 "ada@example.com"
no_problem() { ! shows "Give your e-mail address"; }
wait_for no_problem || fail "the filled form still says the e-mail address is missing: $(dump)"
click_last "For all my projects"
wait_for shows "Set in your own git settings: every project commits with them" ||
  fail "the switch did not turn on: $(dump)"
click_last "Approve"

merged() { [[ -n "$(cd "$project" && git log --merges --oneline main)" ]]; }
wait_for 20 merged || fail "Approve with the identity made no merge commit: $(cd "$project" && git log --oneline --graph --all)"
wait_for shows "In your project. See it in the App Manager card." || fail "the sheet does not say the task is in the project: $(dump)"
[[ "$(cat "$project/farewell.txt" 2>/dev/null)" == "goodbye" ]] || fail "farewell.txt is not in the project"
author=$(cd "$project" && git log -1 --format='%an <%ae>' main^2)
[[ "$author" == "Ada Lovelace <ada@example.com>" ]] || fail "the task was committed as '$author'"
grep -q "name = Ada Lovelace" "$HOME/.gitconfig" 2>/dev/null || fail "the name is not in the home's git settings: $(cat "$HOME/.gitconfig" 2>/dev/null)"
grep -q "email = ada@example.com" "$HOME/.gitconfig" || fail "the e-mail address is not in the home's git settings"
[[ -z "$(git -C "$project" config --local user.name)" ]] || fail "For all my projects also set the project's own name"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "firstcommit.sh: Approve without a git identity asked for it in the sheet, said what a half-filled form lacked, and with For all my projects set it in the home's settings, committed the task as Ada Lovelace and merged it"
