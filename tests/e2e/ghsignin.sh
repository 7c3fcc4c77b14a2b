#!/usr/bin/env bash
# The GitHub sign-in pane's close question, under a virtual X server, from
# an empty settings folder: Load… opens a repository with no remote, its
# Git card's "Sign in to GitHub" opens the pane "GitHub setup" running the
# GitHub CLI (a stand-in first on PATH that waits, as the real one waits for
# the browser), and Ctrl+Shift+W asks the question every pane asks, in
# the same box: the window titled "Close pane".
# Cancel keeps the pane and gh; Close ends both. $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: ghsignin.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "ghsignin.sh: $program is missing" >&2; exit 1; }
command -v git >/dev/null || { echo "ghsignin.sh: skipped: git is not installed (tools/setup installs it)"; exit 77; }

name=ghsignin.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/question.sh"
start_xvfb 176 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/cwd" "$work/tools" "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS GH_TOKEN GITHUB_TOKEN
export GH_CONFIG_DIR="$work/gh-config" GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.test\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"
(cd "$work/cwd" && git init -q && echo one >a.txt && git add a.txt && git commit -qm start) || fail "no repository"

# The stand-in GitHub CLI: its arguments recorded, then it waits for a line.
cat >"$work/tools/gh" <<TOOL
#!/bin/sh
echo "\$*" >>"$work/tools/calls"
echo "! First copy your one-time code: TEST-CODE"
read line
TOOL
chmod +x "$work/tools/gh"
export PATH="$work/tools:$PATH"

[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
cd "$work/elsewhere" || fail "no folder to start in"
chooser_on_path
"$program" >>"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
open_project_by_load "$work/cwd"
wait_for 20 view_shows "Sign in to GitHub" || fail "the Git card offers no Sign in to GitHub: $(cat "$(view_dump)")"
click_view $(view_where "Sign in to GitHub")
gh_runs() { pgrep -f "$work/tools/gh" >/dev/null; }
wait_for 15 gh_runs || fail "Sign in to GitHub started no gh: $(cat "$(view_dump)")"
wait_for 10 view_shows "GitHub setup" || fail "no pane titled GitHub setup: $(cat "$(view_dump)")"
grep -q "^auth login --hostname github.com" "$work/tools/calls" || fail "gh was not asked to sign in: $(cat "$work/tools/calls")"
gh_pid=$(pgrep -f "$work/tools/gh" | head -n 1)

question_title="Close pane"

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+shift+w
wait_for 10 find_question || fail "closing the sign-in pane asked nothing in the panes' question box"
import -window root "$work/question.png" 2>/dev/null || fail "no screenshot"
answer Escape
wait_for 10 question_gone || fail "Escape did not answer the question"
sleep 1
kill -0 "$gh_pid" 2>/dev/null || fail "Cancel ended gh"
view_shows "GitHub setup" || fail "Cancel closed the sign-in pane"

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+shift+w
wait_for 10 find_question || fail "the second close asked nothing"
answer Return
wait_for 10 question_gone || fail "Enter did not answer the question"
gh_gone() { ! kill -0 "$gh_pid" 2>/dev/null; }
wait_for 10 gh_gone || fail "gh still runs after Close"
pane_gone() { ! view_shows "GitHub setup"; }
wait_for 10 pane_gone || fail "the sign-in pane is still shown after Close"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "ghsignin.sh: the sign-in pane asks the panes' close question; Cancel keeps gh, Close ends it"
