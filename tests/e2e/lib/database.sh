# The database journeys' shared steps: a PostgreSQL server of the script's
# own, and the way from the App Manager to the database page. Sourced after
# lib/run.sh and lib/program.sh; `name` is the script's name.

# Starts a server in a folder of its own on a free loopback port, with a
# random password: sets pg_bin, pg, password and port, gives `sql` and
# `stop_pg`, and stops the server when the script ends. Without the server
# programs the script is skipped.
start_test_postgres() {
  command -v python3 >/dev/null || fail "python3 is missing"
  pg_bin=""
  local version
  for version in 15 16 17 14; do
    [[ -x "/usr/lib/postgresql/$version/bin/initdb" ]] && { pg_bin="/usr/lib/postgresql/$version/bin"; break; }
  done
  if [[ -z "$pg_bin" ]]; then
    echo "$name: skipped: no PostgreSQL server programs in /usr/lib/postgresql/*/bin" >&2
    exit 0
  fi
  as_postgres=()
  [[ $(id -u) == 0 ]] && as_postgres=(runuser -u postgres --)
  # Outside the work folder, which only this user may enter.
  pg=$(mktemp -d /tmp/tessaloo-pg-XXXXXX)
  password=$(python3 -c 'import secrets; print(secrets.token_hex(12))')
  printf '%s\n' "$password" >"$pg/pwfile"
  [[ $(id -u) == 0 ]] && chown -R postgres "$pg" && chmod 700 "$pg"
  trap 'stop_pg; cleanup' EXIT
  "${as_postgres[@]}" "$pg_bin/initdb" -D "$pg/data" -U postgres --pwfile="$pg/pwfile" -A scram-sha-256 -E UTF8 \
    --locale=C --no-sync >"$pg/setup.log" 2>&1 || fail "initdb failed: $(tail -n 5 "$pg/setup.log")"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg/data" -l "$pg/server.log" -w -t 60 \
    -o "-p $port -k $pg -c listen_addresses=127.0.0.1 -c fsync=off" start >>"$pg/setup.log" 2>&1 ||
    fail "the server did not start: $(tail -n 5 "$pg/server.log")"
}
stop_pg() {
  "${as_postgres[@]}" "$pg_bin/pg_ctl" -D "$pg/data" -m immediate -w stop >/dev/null 2>&1
  rm -rf "$pg"
}
sql() {  # sql DATABASE STATEMENT: psql's unaligned rows
  PGPASSWORD="$password" "$pg_bin/psql" -X -q -t -A -h 127.0.0.1 -p "$port" -U postgres -d "$1" -c "$2"
}

page_open() { view_shows "Tables" && view_shows "Diagram"; }

# The App Manager's Database row opens the Database card, whose "Open the
# database" opens the database page; without that row the header's "+" (the
# glyph on the title's line furthest right) opens the add-item menu, whose
# Database entry does. With an argument, the card must show that subtitle;
# each further one is a line the card must list, or with a leading "!" one
# it must not.
open_database_page() {
  local subtitle=${1:-}
  (( $# > 0 )) && shift
  local listed
  wait_for 20 view_shows "App Manager" || fail "the project page shows no App Manager: $(cat "$(view_dump)")"
  local try at
  for try in 1 2 3; do
    xdotool windowfocus --sync "$window" 2>/dev/null
    if view_shows "Database"; then
      click_view $(view_where "Database")
      wait_for 5 view_shows "Open the database" || continue
      if [[ -n "$subtitle" ]]; then
        view_shows "$subtitle" || fail "the Database card does not say \"$subtitle\": $(cat "$(view_dump)")"
      fi
      for listed in "$@"; do
        if [[ $listed == !* ]]; then
          ! view_shows "${listed#!}" || fail "the Database card lists \"${listed#!}\": $(cat "$(view_dump)")"
        else
          view_shows "$listed" || fail "the Database card does not list \"$listed\": $(cat "$(view_dump)")"
        fi
      done
      click_view $(view_where "Open the database")
      wait_for 5 page_open && break
      continue
    fi
    at=$(app_manager_plus) || fail "the App Manager header has no + button: $(cat "$(view_dump)")"
    click_view $at
    wait_for 5 view_shows "Add to the App Manager" || continue
    click_view $(grep -- " Database\$" "$(view_dump)" | tail -n 1 | cut -d ' ' -f 1,2)
    wait_for 5 page_open && break
  done
  page_open || fail "a click on the Database row or item did not open the database page: $(cat "$(view_dump)")"
}
app_manager_plus() {
  local plus=$'\xee\x84\xbd' title_y  # U+E13D
  title_y=$(view_where "App Manager" | cut -d ' ' -f 2)
  [[ -n "$title_y" ]] || return 1
  awk -v g="$plus" -v ty="$title_y" '
    { text = $0; sub(/^[^ ]+ [^ ]+ /, "", text)
      if (text == g && ($2 - ty) * ($2 - ty) <= 64 && (best == "" || $1 > bx)) { best = $1 " " $2; bx = $1 } }
    END { if (best == "") exit 1; print best }' "$(view_dump)"
}

# The App Manager's label of the user's own Postgres named by .env: with the
# system's postgresql package installed it is the one "on this PC" (its
# newest major), else the one "from .env".
yours_postgres_label() {
  local bin major=
  for bin in /usr/lib/postgresql/*/bin; do
    [[ -f "$bin/postgres" && -f "$bin/initdb" ]] || continue
    local m=$(basename "$(dirname "$bin")")
    [[ $m =~ ^[0-9]+$ ]] && { [[ -z "$major" ]] || (( m > major )); } && major=$m
  done
  if [[ -n "$major" ]]; then
    printf 'Your Postgres %s \xc2\xb7 on this PC' "$major"
  else
    printf 'Your Postgres \xc2\xb7 from .env'
  fi
}
