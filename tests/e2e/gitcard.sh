#!/usr/bin/env bash
# The Git card under a virtual X server, on a repository whose remote is a
# bare repository beside it: opened from the start page, the card shows the
# branch and "Not pushed yet", and the program's own .tessaloo/ folder is
# kept out of git by the repository's exclude file; Push puts the branch on
# the bare remote (git says so) and the card then reads "Up to date"; the
# Issues tab says the remote is a folder, not on GitHub, offers no sign-in
# and never asks gh; a task the stand-in Claude Code works is approved in
# its sheet and lists under "Waiting to go in", and a click on its row
# unfolds the file it changed. Then a changed README.md and a new
# src/tax.js are listed with their letters after Refresh; a switch to the
# branch feature/cart, whose README.md differs, is refused with git's words;
# the two files are committed with a typed message, shown with that message
# in the history, and the switch to feature/cart then puts that branch on
# the card.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: gitcard.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "gitcard.sh: $program is missing" >&2; exit 1; }

name=gitcard.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 411 480 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/greeter"
remote="$work/remote.git"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$work/bin" "$work/log"
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.invalid\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"
git init -q --bare "$remote" || fail "no bare remote"
(cd "$project" && git init -q && printf 'print("hello")\n' >greeter.py && printf '# Greeter\n' >README.md &&
  git add . && git commit -qm start && git switch -q -c feature/cart && printf 'Has a cart.\n' >>README.md &&
  git commit -qam cart && git switch -q main && git remote add origin "$remote") ||
  fail "no project repository"

# gh as it answers in a folder whose remote is not on GitHub.
cat >"$work/bin/gh" <<'GH'
#!/bin/sh
printf '%s\n' "$*" >>"$(dirname "$0")/gh-calls"
echo "none of the git remotes configured for this repository point to a known GitHub host." >&2
exit 1
GH
chmod +x "$work/bin/gh"

# The stand-in coding agent. As the Manager (its tools leave out Bash) it
# answers with a one-job plan for Theo; as Theo it writes farewell.txt and ends.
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
        out({"type": "result", "subtype": "success", "is_error": False})
        continue
    path = os.path.join(os.getcwd(), "farewell.txt")
    with open(path, "w") as f:
        f.write("goodbye\n")
    out({"type": "assistant", "message": {"id": "m2", "content": [
        {"type": "tool_use", "id": "tool-1", "name": "Write", "input": {"file_path": path, "content": "goodbye\n"}}]}})
    out({"type": "user", "message": {"content": [{"type": "tool_result", "tool_use_id": "tool-1", "content": "written"}]}})
    out({"type": "assistant", "message": {"id": "m3", "content": [{"type": "text", "text": "Done: farewell.txt"}]}})
    out({"type": "result", "subtype": "success", "is_error": False})
AGENT
chmod +x "$work/bin/claude"

export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="$work/bin:/usr/bin:/bin"
unset TESSALOO_STATS ANTHROPIC_API_KEY OPENAI_API_KEY GH_TOKEN GITHUB_TOKEN

source "$(dirname "$0")/lib/program.sh"

dump() { cat "$(view_dump)" 2>/dev/null; }
shows() { grep -q -F -x -- "$1" <(dump | cut -d ' ' -f 3-); }
# The place (x y) the text is drawn at last: a sheet is drawn after the cards under it.
last_at() { dump | grep -F -- " $1" | grep -E -- "^[0-9-]+ [0-9-]+ $(printf '%s' "$1" | sed 's/[][\.*^$/]/\\&/g')\$" |
  tail -n 1 | cut -d ' ' -f 1,2; }
click_last() {
  local at
  at=$(last_at "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(dump)"
  click_view $at
  sleep 0.3
}

start_program
open_project_by_load "$project"
wait_for 20 shows "Not pushed yet" || fail "the Git card does not say the branch is not pushed yet: $(dump)"
shows "main" || fail "the Git card does not show the branch: $(dump)"
shows "Waiting to go in" || fail "the Git card has no approved list: $(dump)"
shows "Nothing waiting" || fail "the Git card lists something before any task was approved: $(dump)"
# The program's own folder is there, and git is told to leave it out.
wait_for 20 test -d "$project/.tessaloo" || fail "the project has no .tessaloo folder"
excluded() { grep -q -x -F ".tessaloo/" "$project/.git/info/exclude"; }
wait_for 20 excluded || fail ".tessaloo/ is not in the repository's exclude file: $(cat "$project/.git/info/exclude")"
[[ -z "$(git -C "$project" status --porcelain --untracked-files=all)" ]] ||
  fail "git lists files of a clean project: $(git -C "$project" status --porcelain --untracked-files=all)"
[[ ! -e "$project/.gitignore" ]] || fail "a .gitignore was written into the project"
wait_for shows "No uncommitted changes" || fail "the Git card lists changes in a clean project: $(dump)"
import -window root "$work/unpushed.png" 2>/dev/null || fail "no screenshot"

# Push: the bare remote has the branch at the project's head, and the card
# follows. The git column of a 1280 wide window is narrower than 230, so
# the footer shows its buttons as icons: Push is its up arrow, the last
# one drawn.
push_icon=$'\xee\x81\x8a'
wait_for shows "$push_icon" || fail "the Git card's footer shows no Push: $(dump)"
click_last "$push_icon"
pushed() { [[ "$(git --git-dir="$remote" rev-parse -q --verify refs/heads/main)" == "$(git -C "$project" rev-parse HEAD)" ]]; }
wait_for 20 pushed || fail "Push did not put main on the bare remote: $(git --git-dir="$remote" show-ref)"
wait_for 20 shows "Up to date" || fail "the Git card does not say the branch is up to date after Push: $(dump)"
shows "Not pushed yet" && fail "the Git card still says Not pushed yet"
import -window root "$work/pushed.png" 2>/dev/null || fail "no screenshot"

# The Issues tab reads the issues with gh, which says the remote is not on GitHub.
click_last "Issues"
wait_for 20 shows "Not a GitHub repository" || fail "the Issues tab does not say the folder is not on GitHub: $(dump)"
shows "This project's remote is the folder $remote, not on GitHub, so its issues are not read here." ||
  fail "the Issues tab does not name the remote's folder: $(dump)"
shows "Sign in to GitHub" && fail "the Issues tab offers a GitHub sign-in for a remote that is not on GitHub"
grep -q "issue" "$work/bin/gh-calls" 2>/dev/null && fail "gh was asked for the issues: $(cat "$work/bin/gh-calls")"
import -window root "$work/issues.png" 2>/dev/null || fail "no screenshot"
click_last "Git"
wait_for shows "Up to date" || fail "the Git tab did not come back: $(dump)"

# A task planned, run and approved in its sheet. Coming back from the
# terminals puts the keys in the task box again.
show_terminals
xdotool key --window "$window" ctrl+shift+k
wait_for task_page_shows || fail "Ctrl+Shift+K did not bring the task page back: $(dump)"
sleep 0.5
xdotool type --window "$window" --delay 30 "Add a farewell to the greeter"
xdotool key --window "$window" Return
wait_for 20 shows "Add a farewell" || fail "the Manager's plan did not come: $(dump)"
click_last "Add a farewell"
wait_for shows "Details" || fail "the planned task's row did not unfold its plan: $(dump)"
click_last "Details"
wait_for shows "Run plan" || fail "Details did not open the task's sheet: $(dump)"
click_last "Run plan"
wait_for 20 shows "Needs review" || fail "the task did not come to review: $(dump)"
notice_gone() { ! dump | grep -q -F -- " is ready for your review."; }
wait_for 20 notice_gone || fail "the review notice did not go away"
click_last "Approve"
committed() { git -C "$project" for-each-ref --format='%(refname:short)' refs/heads/ | grep -q '^task/'; }
wait_for 20 committed || fail "Approve left no task branch: $(git -C "$project" branch -a)"
# The row's second line: the count, and the branch where the card is wide enough.
place_line() { dump | grep -E -- "^[0-9-]+ [0-9-]+ 1 file( · task/.*)?\$" | tail -n 1; }
listed() { [[ -n "$(place_line)" ]]; }
wait_for 20 listed || fail "the approved task does not list under Waiting to go in: $(dump)"
xdotool key --window "$window" Escape
sheet_gone() { ! shows "Needs review" && ! shows "Approve"; }
wait_for sheet_gone || fail "Escape did not close the sheet: $(dump)"
shows "Nothing waiting" && fail "the card still says Nothing waiting with an approved task"
shows "Create PR" || fail "the approved task on a project with a remote offers no Create PR: $(dump)"
shows "farewell.txt" && fail "the approved task's files show before it was unfolded"

# Its row unfolds to the file it changed: status A, the name.
# A click the window took while it was busy redrawing is given again.
unfolded() { shows "farewell.txt"; }
for try in 1 2 3; do
  click_view $(place_line | cut -d ' ' -f 1,2)
  wait_for 5 unfolded && break
done
unfolded || fail "a click on the approved task did not unfold its files: $(dump)"
shows "A" || fail "the unfolded file has no status letter: $(dump)"
import -window root "$work/unfolded.png" 2>/dev/null || fail "no screenshot"

# The place of text $1 drawn on the line of text $2 (the last of each).
on_line() {
  local line
  line=$(last_at "$2" | cut -d ' ' -f 2)
  [[ -n "$line" ]] || return 1
  dump | awk -v y="$line" -v t="$1" '{ x = $1; l = $2; $1 = ""; $2 = ""; sub(/^  /, "");
    if ($0 == t && (l - y) * (l - y) <= 16) at = x " " l } END { if (at == "") exit 1; print at }'
}
# A changed README.md and a new src/tax.js, listed after Refresh with their
# letters: M for the changed file, U for the new one.
printf 'Says hello.\n' >>"$project/README.md"
mkdir -p "$project/src" && printf 'export const rate = 0.2;\n' >"$project/src/tax.js"
click_last $'\xee\x85\x85'
listed_both() { shows "README.md" && shows "tax.js"; }
wait_for 20 listed_both || fail "Refresh did not list README.md and src/tax.js: $(dump)"
on_line "M" "README.md" >/dev/null || fail "README.md is not listed with M: $(dump)"
on_line "U" "tax.js" >/dev/null || fail "src/tax.js is not listed with U: $(dump)"
on_line "src" "tax.js" >/dev/null || fail "tax.js is not listed in src: $(dump)"
on_line "2" "Uncommitted" >/dev/null || fail "the Uncommitted heading does not count 2 files: $(dump)"
import -window root "$work/changes.png" 2>/dev/null || fail "no screenshot"

# While README.md is changed, a switch to feature/cart, whose README.md
# differs, is refused with git's words naming the file.
click_last "Branches"
wait_for 20 shows "feature/cart" || fail "the branches do not list feature/cart: $(dump)"
switch_at=$(on_line "Switch" "feature/cart") || fail "feature/cart has no Switch: $(dump)"
click_view $switch_at
refused="Your local changes to the following files would be overwritten by checkout: README.md. Commit them first."
wait_for 20 shows "$refused" || fail "the refused switch does not say why: $(dump)"
[[ "$(git -C "$project" branch --show-current)" == "main" ]] || fail "the refused switch left main"
[[ "$(tail -n 1 "$project/README.md")" == "Says hello." ]] || fail "the refused switch changed README.md"
import -window root "$work/refused.png" 2>/dev/null || fail "no screenshot"
click_last "Changes"
wait_for 20 shows "README.md" || fail "the Changes section did not come back: $(dump)"

# The message field sits left of Commit on its line.
commit_at=$(last_at "Commit")
[[ -n "$commit_at" ]] || fail "the Git card offers no Commit: $(dump)"
read -r commit_x commit_y <<<"$commit_at"
click_view $((commit_x - 90)) "$commit_y"
sleep 0.3
xdotool type --window "$window" --delay 30 "Add the tax rate"
# Commit is on once the typed message was drawn: a click before that is
# given again (after the commit the field is empty and Commit off).
made() { [[ "$(git -C "$project" log -1 --format=%s)" == "Add the tax rate" ]]; }
for try in 1 2 3; do
  click_last "Commit"
  wait_for 10 made && break
done
made || fail "Commit made no commit with the typed message: $(git -C "$project" log -3 --format=%s)"
[[ "$(git -C "$project" show --name-status --format= HEAD | sort)" == $'A\tsrc/tax.js\nM\tREADME.md' ]] ||
  fail "the commit does not hold the two listed files: $(git -C "$project" show --name-status --format= HEAD)"
wait_for 20 shows "No uncommitted changes" || fail "the Git card still lists changes after the commit: $(dump)"
shows "Committed" || fail "no notice said the commit was made: $(dump)"

# The history lists the committed files under today with the commit's message.
click_last "History"
wait_for 20 shows "Today" || fail "the history shows no Today: $(dump)"
wait_for 20 shows "src · Add the tax rate" || fail "the history does not show src/tax.js with its commit: $(dump)"
on_line "Add the tax rate" "README.md" >/dev/null || fail "the history does not show README.md with its commit: $(dump)"
shows "not committed" && fail "the history still calls a committed file uncommitted: $(dump)"
import -window root "$work/history.png" 2>/dev/null || fail "no screenshot"

# The branches, and a switch to feature/cart.
click_last "Branches"
wait_for 20 shows "feature/cart" || fail "the branches do not list feature/cart: $(dump)"
on_line "current" "main" >/dev/null || fail "main is not marked as the current branch: $(dump)"
switch_at=$(on_line "Switch" "feature/cart") || fail "feature/cart has no Switch: $(dump)"
click_view $switch_at
switched() { [[ "$(git -C "$project" branch --show-current)" == "feature/cart" ]]; }
wait_for 20 switched || fail "Switch did not check out feature/cart: $(git -C "$project" branch --show-current)"
cart_current() { on_line "current" "feature/cart" >/dev/null; }
wait_for 20 cart_current || fail "the branches do not mark feature/cart as current: $(dump)"
click_last "Changes"
header_branch() { [[ "$(dump | grep -c -x -E -- '[0-9-]+ [0-9-]+ feature/cart')" -ge 1 ]] && ! shows "main"; }
wait_for 20 header_branch || fail "the Git card does not show feature/cart as its branch: $(dump)"
import -window root "$work/switched.png" 2>/dev/null || fail "no screenshot"

kill "$app_pid" 2>/dev/null
wait "$app_pid" 2>/dev/null
app_pid=""
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "gitcard.sh: the Git card showed main as not pushed with .tessaloo/ kept out of git, Push put it on the bare remote and the card read Up to date, the Issues tab said the remote folder is not on GitHub, an approved task listed under Waiting to go in and unfolded to farewell.txt, a changed and a new file were listed, blocked a switch with git's words, were committed with a message shown in the history, and a switch then put feature/cart on the card"
