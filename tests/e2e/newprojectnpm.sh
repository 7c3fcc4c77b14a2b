#!/usr/bin/env bash
# New project's recommended path on a computer with Node and npm but no
# pnpm, from an empty settings folder: the start page's "New", "Choose…"
# (the chooser stand-in answers an empty folder), "Next", "Recommend
# things for me", Next through the questions to the summary, which offers
# npm in place of the missing pnpm, chosen already, so "Install & create"
# is on; it makes the project with npm and the project opens.
# The program runs with a PATH of this script's own: git and node (the real
# ones), the shell tools, and stand-in npm and npx that record their calls
# and write what the scaffolder writes (the real one needs the network);
# no pnpm and no corepack.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: newprojectnpm.sh <linux build folder>}
build=$(cd "$build" && pwd)
program="$build/tessaloo"
[[ -x "$program" ]] || { echo "newprojectnpm.sh: $program is missing" >&2; exit 1; }

name=newprojectnpm.sh
source "$(dirname "$0")/lib/run.sh"
for tool in git node; do
  command -v "$tool" >/dev/null || { echo "newprojectnpm.sh: skipped: $tool is not installed (tools/setup installs it)"; exit 77; }
done
# The summary's computer check asks whether the package registry answers:
# a stand-in on loopback does.
source "$(dirname "$0")/lib/registry.sh"
start_registry_stand_in
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 174 240 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS
export GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
printf '[user]\n\tname = Test\n\temail = test@example.test\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"

# The program's PATH: real git and node, the shell's tools, stand-in npm and npx.
bin="$work/bin"
mkdir -p "$bin"
for tool in git node sh bash cat dirname basename rm mkdir mv cp chmod ls tr grep paste sed env sleep touch head tail \
            uname id readlink realpath printf test; do
  found=$(command -v "$tool") && [[ "$found" == /* ]] && ln -s "$found" "$bin/$tool"
done
for tool in git node; do [[ -e "$bin/$tool" ]] || fail "no $tool to put on the program's PATH"; done
cat >"$bin/npm" <<TOOL
#!/bin/sh
echo "npm \$*" >>"$work/calls"
case "\$1" in
  --version) echo 10.9.2 ;;
esac
exit 0
TOOL
cat >"$bin/npx" <<TOOL
#!/bin/sh
echo "npx \$*" >>"$work/calls"
case "\$*" in
  *create-next-app*)
    printf '{"name":"shop","scripts":{"dev":"echo dev"}}\n' >package.json
    mkdir -p src/app && printf 'export default function Page() { return null }\n' >src/app/page.tsx
    echo "Created the app" ;;
esac
exit 0
TOOL
chmod +x "$bin/npm" "$bin/npx"
for tool in pnpm corepack; do
  PATH="$bin" command -v "$tool" >/dev/null && fail "the program's PATH holds $tool"
done

mkdir -p "$HOME/shop"

source "$(dirname "$0")/lib/program.sh"
[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
cd "$work/elsewhere" || fail "no folder to start in"
PATH="$chooser_dir:$bin" "$program" >>"$work/app.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tessaloo$' | head -n 1)
[[ -n "$window" ]] || fail "the main window did not appear"
wait_for 20 view_shows "New" || fail "the start page offers no New: $(cat "$(view_dump)" 2>/dev/null)"

for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(view_where "New")
  wait_for 5 view_shows "Track changes with git" && break
done
view_shows "Track changes with git" || fail "New opened no dialog: $(cat "$(view_dump)")"
printf '%s\n' "$HOME/shop" >"$chooser_dir/answer"
click_view $(view_where "Choose…")
answered() { [[ ! -e "$chooser_dir/answer" ]]; }
wait_for 10 answered || fail "Choose… did not ask the chooser: $(cat "$chooser_dir/calls" 2>/dev/null)"
sleep 0.5
click_view $(view_where "Next")
wait_for 10 view_shows "How do you want to set up projects?" || fail "Next did not open the wizard: $(cat "$(view_dump)")"
click_view $(view_where "Recommend things for me")
click_view $(view_where "Next")
wait_for 10 view_shows "Help Decide" || fail "the plain wording did not begin with the questions: $(cat "$(view_dump)")"
# One question a page, each with its Next (and at the end its Enter), until the summary.
pages=0
while ! view_shows "Here's what I'll set up"; do
  (( pages++ < 20 )) || fail "the questions never reached the summary: $(cat "$(view_dump)")"
  wait_for 5 view_shows "Next" || break
  before=$(md5sum <"$(view_dump)")
  click_view $(view_where "Next")
  changed() { [[ "$(md5sum <"$(view_dump)")" != "$before" ]]; }
  wait_for 5 changed
done
wait_for 20 view_shows "Here's what I'll set up" || fail "no summary: $(cat "$(view_dump)")"
wait_for 30 view_shows "Package manager" ||
  fail "the summary offers no package manager where pnpm is missing: $(cat "$(view_dump)")"
view_shows "On this computer" || fail "npm is not offered as the one on this computer: $(cat "$(view_dump)")"
view_shows "pnpm is missing: install it with npm install -g pnpm, then Check again" &&
  fail "npm was not chosen in place of the missing pnpm: $(cat "$(view_dump)")"
import -window root "$work/summary.png" 2>/dev/null || fail "no screenshot"

click_view $(view_where "Install & create")
wait_for 60 task_page_shows || fail "the new project did not open: $(cat "$(view_dump)")"
for file in package.json src/app/page.tsx CLAUDE.md AGENTS.md .env .tessaloo/project.json; do
  [[ -e "$HOME/shop/$file" ]] || fail "the set-up made no $file: $(ls -A "$HOME/shop")"
done
[[ -d "$HOME/shop/.git" ]] || fail "the project has no git repository"
grep -q "^npx -y create-next-app.*--use-npm" "$work/calls" || fail "the app was not made with npm: $(cat "$work/calls")"
grep -q "pnpm" "$work/calls" && fail "pnpm was asked for: $(cat "$work/calls")"
grep -q 'npm run' "$HOME/shop/CLAUDE.md" || fail "CLAUDE.md does not name npm's commands: $(cat "$HOME/shop/CLAUDE.md")"
wait_for 10 screenshot_shows_task_page "$work/task-page.png" || fail "the screenshot does not show the task page"
quit_from_menu
[[ ! -e "$work/settings/crash.log" ]] || fail "a crash was logged: $(cat "$work/settings/crash.log")"
echo "newprojectnpm.sh: without pnpm, New's recommended path made the project with npm"
