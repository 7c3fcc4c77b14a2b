#!/usr/bin/env bash
# Opening project folders received whole, under a virtual X server, from an
# empty settings folder: "shop" holds a 60 MB tasks.json, an agents.json
# with an entry that is no crew member, a role file cut short and one that
# is not UTF-8 text, a processes.json that is a named pipe no one writes
# and a package.json that leads to /dev/zero. Loaded from the start page,
# the open waits on neither: the task page shows with a notice naming each
# file and what was done with it, and the big file and the pipe are left as
# they were. Then
# "cafe", opened by Ctrl+Shift+O while shop is shown, has one task title
# that is not UTF-8: its other task is read, the notice says so and the
# file as it was is kept aside. Both ways the window goes on.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: limits.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "limits.sh: $program is missing" >&2; exit 1; }

name=limits.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/xserver.sh"
start_xvfb 161 230 "$work/xvfb.log" || fail "$xvfb_problem"

mkdir -m 700 "$work/runtime"
mkdir -p "$work/elsewhere"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt" PATH="/usr/bin:/bin"
unset TESSALOO_STATS
source "$(dirname "$0")/lib/program.sh"

# A whole line of text the window shows, compared as it stands.
shows_line() { cut -d ' ' -f 3- "$work/views.txt" 2>/dev/null | grep -q -F -x -- "$1"; }
must_show() {
  wait_for 20 shows_line "$1" || fail "the window does not show \"$1\": $(cat "$work/views.txt")"
}

# The received project "shop".
shop="$work/shop"
dot="$shop/.tessaloo"
mkdir -p "$dot/roles"
/usr/bin/python3 - "$dot/tasks.json" <<'PY' || fail "no tasks.json was made"
import sys
task = '{"title": "Task %d", "prompt": "' + "x" * 900 + '"}'
with open(sys.argv[1], "w") as out:
    out.write('{"prefix": "SH", "tasks": [')
    out.write(",".join(task % i for i in range(64000)))
    out.write("]}\n")
PY
(( $(stat -c %s "$dot/tasks.json") > 60000000 )) || fail "tasks.json is not as large as meant"
sum_before=$(md5sum <"$dot/tasks.json")
printf '{"agents": [7, {"role": "custom", "name": "Ada"}]}\n' >"$dot/agents.json"
printf -- '---\nagent: claude\nicon: co' >"$dot/roles/cut.md"
printf -- '---\nagent: claude\n---\nRevis\xe9 the change.\n' >"$dot/roles/latin.md"
mkfifo "$dot/processes.json"
ln -s /dev/zero "$shop/package.json"

[[ ! -e "$work/settings" ]] || fail "the settings folder is not empty at the start"
start_program
open_project_from_start_page() {
  wait_for 20 view_shows "Load…" || fail "the start page offers no Load…: $(cat "$(view_dump)" 2>/dev/null)"
  local try
  asked() { [[ ! -e "$chooser_dir/answer" ]]; }
  for try in 1 2 3; do
    printf '%s\n' "$1" >"$chooser_dir/answer"
    xdotool windowfocus --sync "$window" 2>/dev/null
    click_view $(view_where "Load…")
    wait_for 5 asked && break
  done
  asked || fail "a click on Load… did not ask the folder chooser: $(cat "$(view_dump)")"
}
open_project_from_start_page "$shop"

wait_for 20 task_page_shows || fail "shop did not open on its task page: $(cat "$work/views.txt")"
must_show "The tasks could not be read"
must_show "tasks.json could not be read (it is larger than 16 MiB); the tasks are not saved until it can be read"
must_show "The crew file is damaged"
must_show "$dot/agents.json is damaged: 1 entry of its \"agents\" is not a crew member and was left out. The file as it was is kept as agents.broken-1.json."
must_show "A role cannot be used"
must_show "$dot/roles/cut.md: the settings' closing '---' line is missing. The role is not used until the file is mended; it is left as it is."
must_show "The processes could not be read"
must_show "processes.json could not be read (it is a pipe, a device or a socket, not a regular file); the processes are not saved until it can be read"
must_show "A project file was not read"
must_show "package.json was not read (it is reached through a link that leads outside the project); what runs in the project is found without it"
must_show "A role was not read"
must_show "$dot/roles/latin.md: it is not UTF-8 text. The role is not used; the file is left as it is."
shows_line Ada || fail "the crew member that was read is not shown: $(cat "$work/views.txt")"
[[ "$(md5sum <"$dot/tasks.json")" == "$sum_before" ]] || fail "the large tasks.json was changed"
[[ -f "$dot/agents.broken-1.json" ]] && grep -q '"agents": \[7' "$dot/agents.broken-1.json" ||
  fail "the damaged agents.json was not kept aside as it was"
[[ ! -e "$dot/tasks.broken-1.json" ]] || fail "the large tasks.json was moved aside"
[[ -p "$dot/processes.json" && -L "$shop/package.json" ]] || fail "the pipe or the link was not left as it was"

# The second project, opened while shop is shown.
cafe="$work/cafe"
mkdir -p "$cafe/.tessaloo"
printf '{"prefix": "CA", "tasks": [{"title": "Caf\xe9 menu"}, {"title": "Fix the till"}]}\n' >"$cafe/.tessaloo/tasks.json"
cp "$cafe/.tessaloo/tasks.json" "$work/cafe-tasks.json"
load_another_project "$cafe"
must_show "Opening cafe…"
must_show "The task list is damaged"
must_show "tasks.json is damaged: it holds text that is not UTF-8, shown with $(printf '\xef\xbf\xbd') in its place. The file as it was is kept as tasks.broken-1.json"
wait_for 20 grep -q -F "Fix the till" "$work/views.txt" || fail "the task that read well is not shown: $(cat "$work/views.txt")"
cmp -s "$cafe/.tessaloo/tasks.broken-1.json" "$work/cafe-tasks.json" || fail "cafe's tasks.json was not kept aside as it was"
grep -q "Fix the till" "$cafe/.tessaloo/tasks.json" || fail "what was read did not replace cafe's tasks.json"

quit_from_menu
exit 0
