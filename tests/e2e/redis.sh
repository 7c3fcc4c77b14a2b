#!/usr/bin/env bash
# The key store browser under a virtual X server, from an empty settings
# folder: a project whose .env points REDIS_URL at a redis-server this script
# starts (a free loopback port, a folder of its own, its password handed over
# on standard input) opens from the start page; the App Manager's Redis row
# opens the browser, which connects, and its Memory card names the peak its
# bar is measured against; its Keys tab lists the server's keys,
# a word typed in the pattern field filters them, and a click on a hash
# shows its fields (screenshot); among 20,000 more keys a pattern that
# matches one key is found by the scan going on by itself, without Load
# more, and a key whose name is not text is listed escaped and read; Esc
# closes the browser, whose connection then leaves the server.
# $1 is the Linux build folder.
set -uo pipefail
build=${1:?usage: redis.sh <linux build folder>}
program="$(cd "$build" && pwd)/tessaloo"
[[ -x "$program" ]] || { echo "redis.sh: $program is missing" >&2; exit 1; }
server=$(command -v redis-server)
cli=$(command -v redis-cli)
if [[ -z "$server" || -z "$cli" ]]; then
  echo "redis.sh: skipped: redis-server or redis-cli is not installed (tools/setup adds Debian's redis-server)"
  exit 77
fi

name=redis.sh
source "$(dirname "$0")/lib/run.sh"
source "$(dirname "$0")/lib/program.sh"
source "$(dirname "$0")/lib/xserver.sh"
command -v python3 >/dev/null || fail "python3 is missing"

# The server: its own folder, a password that never reaches a command line.
store=$(mktemp -d /tmp/tessaloo-redis-XXXXXX)
password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'port %s\nbind 127.0.0.1\nrequirepass "%s"\ndir "%s"\nsave ""\nappendonly no\ndaemonize no\n' \
  "$port" "$password" "$store" | "$server" - >"$store/server.log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null
  wait "$server_pid" 2>/dev/null
  rm -rf "$store"
}
trap 'stop_server; cleanup' EXIT
ask() { REDISCLI_AUTH="$password" "$cli" -h 127.0.0.1 -p "$port" --no-auth-warning "$@"; }
answers() { [[ "$(ask ping 2>/dev/null)" == "PONG" ]]; }
wait_for 20 answers || fail "redis-server did not answer: $(tail -n 5 "$store/server.log")"
ask hset user:1 name Ada email ada@example.com >/dev/null
ask hset user:2 name Brian email brian@example.com >/dev/null
ask set session:abc token >/dev/null
ask rpush queue:mail one two >/dev/null
[[ "$(ask dbsize)" == "4" ]] || fail "the keys could not be written: $(ask dbsize 2>&1)"

start_xvfb 541 610 "$work/xvfb.log" || fail "$xvfb_problem"
mkdir -m 700 "$work/runtime"
project="$work/shop"
mkdir -p "$work/settings" "$work/elsewhere" "$project"
export XDG_RUNTIME_DIR="$work/runtime" TESSALOO_DIR="$work/settings" SDL_VIDEODRIVER=x11
export TESSALOO_VIEW_DUMP="$work/views.txt"
unset TESSALOO_STATS XDG_DATA_HOME
printf 'REDIS_URL=redis://:%s@127.0.0.1:%s/0\n' "$password" "$port" >"$project/.env"

# The text nearest the App Manager's column on the right of its title.
in_column() {
  local text=$1 title_x
  title_x=$(view_where "App Manager" | cut -d ' ' -f 1)
  [[ -n "$title_x" ]] || return 1
  awk -v t="$text" -v tx="$title_x" '
    { s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if (s == t && $1 + 40 >= tx) { print $1 " " $2; found = 1; exit } }
    END { exit !found }' "$(view_dump)"
}
click_text() {
  local at
  at=$(view_where "$1") || return 1
  [[ -n "$at" ]] || return 1
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $at
}
# Clicks the text until `check` holds, three times at most.
click_until() {
  local text=$1 try
  shift
  for try in 1 2 3; do
    click_text "$text" || return 1
    wait_for 5 "$@" && return 0
  done
  return 1
}

start_program
open_project_by_load "$project"
wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
wait_for 30 in_column "Redis" >/dev/null || fail "the App Manager lists no Redis row for the .env's REDIS_URL: $(cat "$(view_dump)")"

browser_open() { view_shows "Overview" && view_shows "Clients"; }
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(in_column "Redis")
  wait_for 5 browser_open && break
done
browser_open || fail "a click on the Redis row did not open the browser: $(cat "$(view_dump)")"
wait_for 20 view_shows "Connected" || fail "the browser did not connect: $(cat "$(view_dump)")"
view_shows "127.0.0.1:$port" || fail "the header does not name the server: $(cat "$(view_dump)")"
grep -qF -- "$password" "$(view_dump)" && fail "the window shows the server's password"
wait_for 20 view_shows "Memory used" || fail "the Overview shows no figures: $(cat "$(view_dump)")"
# The server has no memory limit: the Memory card's bar is measured against
# the peak, and its caption names how much that is.
grep -q -E -- " of [0-9.]+ (B|KB|MB|GB) peak\$" "$(view_dump)" ||
  fail "the Memory card's caption names no peak figure: $(cat "$(view_dump)")"
view_shows "of peak" && fail "the Memory card says \"of peak\" without its figure: $(cat "$(view_dump)")"

all_keys() { view_shows "user:1" && view_shows "user:2" && view_shows "session:abc" && view_shows "queue:mail"; }
click_until "Keys" all_keys || fail "the Keys tab does not list the server's keys: $(cat "$(view_dump)")"

# A word typed in the pattern field and Enter keep the keys that hold it.
# The field (its placeholder is not among the texts) lies left of the type select.
read -r select_x select_y <<<"$(view_where "Any type")"
[[ -n "${select_y:-}" ]] || fail "the Keys tab has no type select beside its pattern field: $(cat "$(view_dump)")"
xdotool windowfocus --sync "$window" 2>/dev/null
click_view $((select_x - 130)) "$select_y"
xdotool type --window "$window" --delay 40 "user"
xdotool key --window "$window" Return
filtered() { view_shows "user:1" && view_shows "user:2" && ! view_shows "session:abc" && ! view_shows "queue:mail"; }
wait_for 20 filtered || fail "typing user did not filter the keys: $(cat "$(view_dump)")"

# The hash's fields and values show in the key pane.
fields_shown() { view_shows "Ada" && view_shows "ada@example.com" && view_shows "email"; }
click_until "user:1" fields_shown || fail "a click on user:1 did not show its fields: $(cat "$(view_dump)")"
view_shows "Brian" && fail "the key pane shows another key's field"
import -window root "$work/hash.png" 2>/dev/null || fail "no screenshot could be taken"
[[ -s "$work/hash.png" ]] || fail "the screenshot is empty"
[[ -n "${TESSALOO_E2E_SHOTS:-}" ]] && cp "$work/hash.png" "$TESSALOO_E2E_SHOTS/redis-hash.png"

# Among many keys the scan goes on by itself until it finds what the
# pattern matches or has looked at every key: no Load more is pressed.
for i in $(seq 1 20000); do printf 'SET filler:%s v\n' "$i"; done | ask >/dev/null
ask hset needle:deep name Nell >/dev/null
ask set $'odd\xffname' 'binary-named-value' >/dev/null
[[ "$(ask dbsize)" == "20006" ]] || fail "the many keys could not be written: $(ask dbsize 2>&1)"
search_for() {  # search_for WORD: the pattern field holds only WORD, then Enter
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $((select_x - 130)) "$select_y"
  xdotool key --window "$window" ctrl+a
  xdotool type --window "$window" --delay 40 "$1"
  xdotool key --window "$window" Return
}
search_for "needle"
found() { view_shows "needle:deep" && view_shows "1 key"; }
wait_for 30 found || fail "the scan did not find needle:deep among 20,000 keys by itself: $(cat "$(view_dump)")"
view_shows "No key matches" && fail "the finished scan says no key matches beside its find"
import -window root "$work/needle.png" 2>/dev/null || fail "no screenshot could be taken"

# A name that is not text is listed with its odd byte escaped, and reads.
search_for "odd"
odd_name='odd\xffname'  # as the list writes it: the byte escaped, the backslash shown
# awk -v would turn the escape into the byte: the name goes through the environment.
odd_at() { odd="$odd_name" awk '{ s = $0; sub(/^[^ ]+ [^ ]+ /, "", s); if (s == ENVIRON["odd"]) { print $1 " " $2; found = 1; exit } }
                                END { exit !found }' "$(view_dump)"; }
wait_for 30 odd_at >/dev/null || fail "the key whose name is not text is not listed: $(cat "$(view_dump)")"
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  click_view $(odd_at)
  wait_for 5 view_shows "binary-named-value" && break
done
view_shows "binary-named-value" || fail "a click on the key whose name is not text did not read it: $(cat "$(view_dump)")"

# The browser holds one connection of its own while open; Esc (once to leave
# the pattern field if it still has the keyboard) closes it and its worker.
browser_clients() { ask client list | grep -vc 'cmd=client' || true; }
[[ "$(browser_clients)" -ge 1 ]] || fail "the open browser holds no connection: $(ask client list)"
closed() { ! view_shows "Overview" && view_shows "App Manager"; }
for try in 1 2 3; do
  xdotool windowfocus --sync "$window" 2>/dev/null
  xdotool key --window "$window" Escape
  wait_for 3 closed && break
done
closed || fail "Esc did not close the browser: $(cat "$(view_dump)")"
no_clients() { [[ "$(browser_clients)" == "0" ]]; }
wait_for 20 no_clients || fail "the closed browser still holds a connection: $(ask client list)"

quit_from_menu
echo "redis.sh: the App Manager's Redis row opened the browser on the project's REDIS_URL, which listed the server's keys, filtered them by a typed word and showed a hash's fields; among 20,000 more keys its scan found the one a pattern matched by itself, it listed and read a key whose name is not text, and Esc closed it and its connection"
