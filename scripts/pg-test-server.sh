#!/usr/bin/env bash
# Starts or stops the private PostgreSQL server the tests use:
#   pg-test-server.sh start|stop STATE_FOLDER
# The server listens only on a Unix socket in a short temporary folder (no TCP port
# to clash with), trusts the local user "domlar" (the role "desk" gives a password)
# and writes STATE_FOLDER/conninfo, the address the tests connect to. Without PostgreSQL's server programs it says
# so and exits 0: the tests that need the server then skip.
set -euo pipefail
action=${1:?start or stop}
state=$(mkdir -p "${2:?state folder}" && cd "$2" && pwd)

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "PostgreSQL server programs not found: the server tests will be skipped."
  rm -f "$state/conninfo"
  exit 0
fi

# initdb refuses to run as root: the server then runs as the postgres user.
as_owner=()
if [ "$(id -u)" -eq 0 ]; then as_owner=(runuser -u postgres --); fi

stop() {
  if [ -f "$state/socketdir" ]; then
    local data; data=$(cat "$state/socketdir")/data
    [ -d "$data" ] && "${as_owner[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
    rm -rf "$(cat "$state/socketdir")"
  fi
  rm -f "$state/socketdir" "$state/conninfo"
}

case "$action" in
start)
  stop
  # A Unix socket path must stay under 108 bytes, so not in a deep build folder.
  dir=$(mktemp -d /tmp/domlar-pg.XXXXXX)
  chmod 755 "$dir"
  echo "$dir" > "$state/socketdir"
  [ ${#as_owner[@]} -eq 0 ] || chown postgres "$dir"
  "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U domlar --auth=trust -E UTF8 --locale=C.UTF-8 >"$state/initdb.log"
  # The role "desk" logs in with a password, as a desk does on a real server.
  hba=$dir/data/pg_hba.conf
  "${as_owner[@]}" sh -c "{ echo 'local all desk scram-sha-256'; cat '$hba'; } > '$hba.new' && mv '$hba.new' '$hba'"
  "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w start \
    -o "-c listen_addresses='' -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=200" >/dev/null
  echo "postgresql:///postgres?host=$dir&user=domlar" > "$state/conninfo"
  echo "PostgreSQL test server at $dir"
  ;;
stop) stop ;;
*) echo "start or stop" >&2; exit 2 ;;
esac
