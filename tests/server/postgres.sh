#!/usr/bin/env bash
# The tests' own PostgreSQL. `start STATE` makes a cluster in a fresh temporary folder, starts it
# on a free port of 127.0.0.1 and writes its address (line 1) and folder (line 2) to STATE;
# `stop STATE` stops it and removes the folder. PostgreSQL refuses to run as root, so under root
# the cluster belongs to nobody. The tests' cluster skips fsync (they kill server processes, never
# the database); `start STATE durable` keeps it, for the benchmarks.
set -euo pipefail
action=${1:?start or stop}
state=${2:?the state file}
sync_option="-c fsync=off"
[ "${3:-}" = "durable" ] && sync_option=""

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
  echo "postgres.sh: no PostgreSQL server found (scripts/install-deps installs it)" >&2
  exit 1
fi
as_owner=()
if [ "$(id -u)" -eq 0 ]; then
  as_owner=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi

stop() {
  [ -f "$state" ] || return 0
  local dir
  dir=$(sed -n 2p "$state")
  if [ -n "$dir" ] && [ -d "$dir/data" ]; then
    "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  [ -n "$dir" ] && rm -rf "$dir"
  rm -f "$state"
}

case "$action" in
  start)
    stop
    dir=$(mktemp -d /tmp/halvory-postgres-XXXXXX)
    chmod 755 "$dir"
    [ ${#as_owner[@]} -eq 0 ] || chown nobody "$dir"
    if ! "${as_owner[@]}" "$bindir/initdb" -D "$dir/data" -U halvory --auth=trust --no-sync -E UTF8 \
        --locale=C.UTF-8 >"$dir/initdb.log" 2>&1; then
      cat "$dir/initdb.log" >&2
      rm -rf "$dir"
      exit 1
    fi
    # A port nobody listens on now; should another take it first, the start fails and the next is tried.
    for attempt in 1 2 3 4 5 6 7 8; do
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
      if "${as_owner[@]}" "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 120 \
          -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c max_connections=300 $sync_option" \
          start >/dev/null; then
        printf 'postgresql://halvory@127.0.0.1:%s/postgres\n%s\n' "$port" "$dir" >"$state"
        exit 0
      fi
    done
    cat "$dir/server.log" >&2
    rm -rf "$dir"
    exit 1
    ;;
  stop)
    stop
    ;;
  *)
    echo "postgres.sh: start or stop" >&2
    exit 2
    ;;
esac
