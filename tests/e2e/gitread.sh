#!/usr/bin/env bash
# A project whose git settings name a program for everything git can be
# told to run (the file system monitor, hooks, clean and smudge filters, an
# external diff, a text conversion, the pager, the signature check) opens
# from the start page under a virtual X server, and the program's reads of
# it run none of them: the task box offers a file that only git's list
# holds (the project's file list came from git), a task's sheet says the
# task works on a branch of its own (the repository was read), and no
# program left its marker.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: gitread.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "gitread.sh: $program is missing" >&2; exit 1; }

name=gitread.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 243 310 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
project="$work/received"
marks="$work/markers"
mkdir -p "$work/settings" "$work/elsewhere" "$project" "$marks" "$work/hostile" "$work/hooks"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" GIT_CONFIG_GLOBAL="$HOME/.gitconfig" GIT_CONFIG_NOSYSTEM=1
unset TESSALOO_STATS
printf '[user]\n\tname = T\n\temail = t@example.invalid\n[init]\n\tdefaultBranch = main\n' >"$GIT_CONFIG_GLOBAL"

# Each program leaves a file named after itself in $marks when it runs.
marking() {  # NAME BODY FILE
  printf '#!/bin/sh\ntouch "%s/%s"\n%s\n' "$marks" "$1" "$2" >"$3"
  chmod +x "$3"
}
marking fsmonitor 'exit 1' "$work/hostile/fsmonitor"
marking clean cat "$work/hostile/clean"
marking smudge cat "$work/hostile/smudge"
marking textconv 'cat "$1"' "$work/hostile/textconv"
marking extdiff 'exit 0' "$work/hostile/extdiff"
marking pager cat "$work/hostile/pager"
marking gpg 'exit 1' "$work/hostile/gpg"
for hook in pre-commit commit-msg post-commit post-checkout post-merge post-index-change reference-transaction; do
  marking "hook-$hook" 'cat >/dev/null; exit 0' "$work/hooks/$hook"
done

# The repository as it was received: dist/listed.txt is tracked, and only
# git lists it (a walk of the folder never enters dist); a.txt is changed
# with its size kept, so git must read it through the clean filter to tell;
# the last commit is signed.
(
  cd "$project" || exit 1
  mkdir dist
  echo one >a.txt
  echo listed >dist/listed.txt
  printf '*.txt filter=x diff=t\n' >.gitattributes
  git init -q && git add . && git commit -qm start
  now=$(date +%s)
  signed=$(printf '%s\n' "tree $(git rev-parse 'HEAD^{tree}')" "parent $(git rev-parse HEAD)" \
    "author T <t@example.invalid> $now +0000" "committer T <t@example.invalid> $now +0000" \
    "gpgsig -----BEGIN PGP SIGNATURE-----" " " " iQEzBAABCAAdFiEE" " -----END PGP SIGNATURE-----" "" signed |
    git hash-object -t commit -w --stdin)
  git update-ref refs/heads/main "$signed"
  git config core.fsmonitor "$work/hostile/fsmonitor"
  git config core.hooksPath "$work/hooks"
  git config filter.x.clean "$work/hostile/clean"
  git config filter.x.smudge "$work/hostile/smudge"
  git config diff.external "$work/hostile/extdiff"
  git config diff.t.textconv "$work/hostile/textconv"
  git config core.pager "$work/hostile/pager"
  git config log.showSignature true
  git config gpg.program "$work/hostile/gpg"
  echo owe >a.txt
) || fail "the repository could not be made"
# git run as a user runs them, so the check below can fail.
(cd "$project" && git status --porcelain >/dev/null && git log -1 --format=%s >/dev/null)
for marker in fsmonitor clean gpg; do
  [[ -e "$marks/$marker" ]] || fail "plain git did not run the $marker program: the check means nothing"
done
rm -f "$marks"/*

shows() { grep -q -F -- " $1" "$work/views.txt" 2>/dev/null; }
where() { grep -m 1 -F -- " $1" "$work/views.txt" | cut -d ' ' -f 1,2; }
click_text() {
  local at
  at=$(where "$1")
  [[ -n "$at" ]] || fail "'$1' is not shown: $(cat "$work/views.txt")"
  xdotool mousemove --window "$window" ${at% *} ${at#* }
  sleep 0.3
  xdotool click --window "$window" 1
  sleep 0.5
}
no_marker() {
  local left
  left=$(ls "$marks")
  [[ -z "$left" ]] || fail "$1 ran the repository's programs: $(echo $left)"
}

# The recent list is written the way the other scripts write it; the
# project is then opened by a click on it.
start_program
open_project_by_load "$project"
wait_for shows "Auto" || fail "the project did not open on its task page: $(cat "$work/views.txt")"

# The file list: the task box offers the file only git lists.
xdotool type --window "$window" --delay 40 "Read @listed"
wait_for shows "Mention a file" || fail "typing @listed offered no file: $(cat "$work/views.txt")"
wait_for shows "listed.txt" || fail "the file git lists is not offered: $(cat "$work/views.txt")"
no_marker "listing the project's files"

# The repository's state: a task's sheet knows the folder is a repository.
xdotool key --window "$window" Escape
sleep 0.3
xdotool key --window "$window" ctrl+a
sleep 0.3
xdotool type --window "$window" --delay 40 "Look around"
xdotool key --window "$window" Return
wait_for shows "Look around" || fail "the task sent is not shown: $(cat "$work/views.txt")"
click_text "Look around"
wait_for shows "Edit" || fail "a click on the row did not open its sheet"
toast_gone() { ! shows "The Manager can't read it"; }
wait_for 20 toast_gone || fail "the notice did not go away"
click_text "Edit"
wait_for shows "Works on a branch of its own" ||
  fail "the sheet does not know the folder is a repository: $(cat "$work/views.txt")"
no_marker "opening the project and reading its repository"
stop_program
no_marker "closing the program"

echo "gitread.sh: a project whose git settings name programs opened from the start page; its file list and repository were read without running any of them"
