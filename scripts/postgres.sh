#!/usr/bin/env bash
# A throw-away PostgreSQL server for the print journal's tests: a cluster
# in a private temporary folder, listening on a local socket only (no TCP
# port), a database "tavka_test" its owner "tavka" may use.
#
#   scripts/postgres.sh start   prints the folder, then the connection
#                               address, one a line
#   scripts/postgres.sh stop DIR
#
# The server refuses to run as root: as root it runs as the system user
# "postgres". The socket folder is open to that user alone (and root),
# which is what keeps other local users out of a cluster that trusts its
# socket.
set -euo pipefail

bin_dir() {
  local dir
  dir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)"
  [ -n "$dir" ] || { echo "postgres: PostgreSQL is not installed (scripts/setup.sh installs it)" >&2; exit 1; }
  echo "$dir"
}

as_owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "${1:-}" in
start)
  bin="$(bin_dir)"
  dir="$(mktemp -d /tmp/tavka-pg.XXXXXX)"
  chmod 700 "$dir"
  [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
  as_owner "$bin/initdb" -D "$dir/data" -U tavka -A trust --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
    -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
    start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/createdb" -h "$dir" -U tavka tavka_test
  echo "$dir"
  echo "postgresql://tavka@localhost/tavka_test?host=$dir"
  ;;
stop)
  dir="${2:?the folder start printed}"
  case "$dir" in /tmp/tavka-pg.*) ;; *) echo "postgres: not a test cluster: $dir" >&2; exit 1 ;; esac
  bin="$(bin_dir)"
  as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
  ;;
*)
  echo "usage: scripts/postgres.sh start | stop DIR" >&2
  exit 2
  ;;
esac
