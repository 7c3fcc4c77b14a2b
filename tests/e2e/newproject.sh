#!/usr/bin/env bash
# A first start under a virtual X server, from an empty settings folder:
# the start page's "New" opens the New project dialog; "Choose…" picks an
# empty folder through the chooser stand-in; "Next" opens the set-up
# wizard, "Recommend things for me" asks the questions one at a time, and
# the summary finds Node and pnpm on this computer. The scaffolder is a
# stand-in pnpm first on PATH that writes a package.json with local sh
# commands (the real one needs the network). First a set-up whose
# scaffolder waits is stopped with "Stop and remove": the folder is as it
# was. Then a set-up runs to the end: its files appear and the project opens.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: newproject.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "newproject.sh: $program is missing" >&2; exit 1; }

name=newproject.sh
source "$(dirname "$0")/lib/run.sh"
for tool in git node python3; do
  command -v "$tool" >/dev/null || { echo "newproject.sh: skipped: $tool is not installed (tools/setup installs it)"; exit 77; }
done
# The summary's computer check asks whether the package registry answers:
# a stand-in on loopback does.
source "$(dirname "$0")/lib/registry.sh"
start_registry_stand_in
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 173 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.test\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"

# The stand-in pnpm: a version, a scaffolder that writes the app with sh
# commands (one that waits while the gate file is missing, when it makes
# the "keep" project), and every other command done.
mkdir -p "$work/tools" "$work/gate"
cat >"$work/tools/pnpm" <<TOOL
#!/bin/sh
echo "\$*" >>"$work/tools/calls"
case "\$1 \$2" in
  --version*) echo 9.15.4 ;;
  "dlx create-next-app"*)
    case "\$PWD" in
      *keep*) touch "$work/gate/waiting"; while [ ! -e "$work/gate/go" ]; do sleep 0.1; done ;;
    esac
    printf '{"name":"shop","scripts":{"dev":"echo dev"}}\n' >package.json
    mkdir -p src/app && printf 'export default function Page() { return null }\n' >src/app/page.tsx
    echo "Created the app" ;;
esac
exit 0
TOOL
chmod +x "$work/tools/pnpm"
export PATH="$work/tools:$PATH"

mkdir -p "$HOME/keep" "$HOME/shop"

source "$(dirname "$0")/lib/program.sh"
[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
wait_for 20 view_shows "New" || fail "the start page offers no New: $(cat "$(view_dump)" 2>/dev/null)"

# click_shown TEXT: clicks TEXT once the views show it (a loaded machine can
# draw it a frame late).
click_shown() {
  clicked() { view_shows "$1" && click_view $(view_where "$1"); }
  wait_for 10 clicked "$1" || fail "no $1 to click: $(cat "$(view_dump)")"
}

# new_project FOLDER: "New", "Choose…" answered with FOLDER, "Next", the
# plain wording, Next through the questions, to the summary.
new_project() {
  local folder=$1 try
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    # Clicked again only while no dialog is open: a click the window took
    # opens one, however late a loaded machine draws what it holds.
    if ! modal_open; then
      wait_for 10 view_shows "New" && click_view $(view_where "New")
    fi
    wait_for 5 view_shows "Track changes with git" && break
  done
  view_shows "Track changes with git" || fail "New opened no dialog: $(cat "$(view_dump)")"
  view_shows "Choose…" || fail "the dialog offers no Choose…: $(cat "$(view_dump)")"
  printf '%s\n' "$folder" >"$chooser_dir/answer"
  click_shown "Choose…"
  answered() { [[ ! -e "$chooser_dir/answer" ]]; }
  wait_for 10 answered || fail "Choose… did not ask the chooser: $(cat "$chooser_dir/calls" 2>/dev/null)"
  sleep 0.5
  click_shown "Next"
  wizard_shown() { view_shows "How do you want to set up projects?" || view_shows "Help Decide"; }
  wait_for 10 wizard_shown || fail "Next did not open the wizard: $(cat "$(view_dump)")"
  view_shows "$folder" || fail "the wizard is not for the chosen folder: $(cat "$(view_dump)")"
  # The wording is asked the first time only: the choice is kept in the settings.
  if view_shows "How do you want to set up projects?"; then
    click_shown "Recommend things for me"
    click_shown "Next"
    wait_for 10 view_shows "Help Decide" || fail "the plain wording did not begin with the questions: $(cat "$(view_dump)")"
    grep -q 'setup_wording = "plain"' "$work/settings/config.toml" || fail "the wording was not kept"
  fi
  # One question a page, each with its Next, until the summary.
  local pages=0
  while ! view_shows "Here's what I'll set up"; do
    (( pages++ < 20 )) || fail "the questions never reached the summary: $(cat "$(view_dump)")"
    wait_for 5 view_shows "Next" || break
    local before
    before=$(md5sum <"$(view_dump)")
    click_view $(view_where "Next")
    changed() { [[ "$(md5sum <"$(view_dump)")" != "$before" ]]; }
    wait_for 5 changed
  done
  wait_for 20 view_shows "Here's what I'll set up" || fail "no summary: $(cat "$(view_dump)")"
  wait_for 30 view_shows "None: everything it needs is installed." ||
    fail "the computer check did not find Node and pnpm: $(cat "$(view_dump)")"
}

# 1. Stop and remove while the scaffolder runs leaves the folder as it was.
new_project "$HOME/keep"
click_shown "Install & create"
wait_for 20 test -e "$work/gate/waiting" || fail "the set-up did not reach the scaffolder: $(cat "$(view_dump)")"
view_shows "Making keep" || fail "the running page does not show: $(cat "$(view_dump)")"
import -window root "$work/running.png" 2>/dev/null || fail "no screenshot"
click_shown "Cancel"
wait_for 10 view_shows "Stop and remove what was made?" || fail "Cancel did not ask first: $(cat "$(view_dump)")"
click_shown "Stop and remove"
touch "$work/gate/go"
gone_wizard() { ! view_shows "Making keep"; }
wait_for 30 gone_wizard || fail "the wizard did not close after Stop and remove: $(cat "$(view_dump)")"
[[ -d "$HOME/keep" ]] || fail "Stop and remove took the folder that was there before"
[[ -z "$(ls -A "$HOME/keep")" ]] || fail "Stop and remove left files in the folder: $(ls -A "$HOME/keep")"
[[ ! -e "$HOME/.keep.setup" ]] || fail "Stop and remove left the staging folder"
view_shows "Recent" || fail "the start page is not back: $(cat "$(view_dump)")"

# 2. A set-up to the end: its files appear and the project opens.
new_project "$HOME/shop"
click_shown "Install & create"
wait_for 60 task_page_shows || fail "the new project did not open: $(cat "$(view_dump)")"
for file in package.json src/app/page.tsx CLAUDE.md AGENTS.md .env .env.example .tessaloo/project.json; do
  [[ -e "$HOME/shop/$file" ]] || fail "the set-up made no $file: $(ls -A "$HOME/shop")"
done
grep -q '"setup"' "$HOME/shop/.tessaloo/project.json" || fail "the answers were not saved"
python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1])).get("platform") != "web")' \
  "$HOME/shop/.tessaloo/project.json" || fail "the project's platform was not kept: $(cat "$HOME/shop/.tessaloo/project.json")"
grep -q '^# shop' "$HOME/shop/CLAUDE.md" || fail "CLAUDE.md does not name the project"
[[ -d "$HOME/shop/.git" ]] || fail "the project has no git repository"
grep -q "dlx create-next-app" "$work/tools/calls" || fail "the scaffolder was not run"
wait_for 10 screenshot_shows_task_page "$work/task-page.png" || fail "the screenshot does not show the task page"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "newproject.sh: New made a project through the set-up wizard, and Stop and remove left its folder as it was"
