#!/usr/bin/env bash
# A throw-away PostgreSQL server for the print journal's tests: a cluster
# in a private temporary folder, listening on a local socket and on a free
# loopback TCP port, a database "tavka_test" its owner "tavka" may use.
#
#   scripts/postgres.sh start   prints the folder, then the connection
#                               address, one a line
#   scripts/postgres.sh stop DIR
#
# The server refuses to run as root: as root it runs as the system user
# "postgres". The socket folder is open to that user alone (and root),
# which is what keeps other local users out of a cluster that trusts its
# socket. Over TCP (the tests of SSL options: libpq ignores sslmode on a
# socket) every user needs a password; "tavka" has none, so a test makes
# a role of its own with one.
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
  as_owner "$bin/initdb" -D "$dir/data" -U tavka --auth-local=trust --auth-host=scram-sha-256 --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  # A port nobody listens on: other test servers may run beside this one.
  started=""
  for _ in $(seq 1 20); do
    port=$((20000 + RANDOM % 40000))
    if as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
      -o "-c listen_addresses='127.0.0.1' -p $port -c unix_socket_directories='$dir' -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
      start >/dev/null 2>&1; then
      started=yes
      break
    fi
  done
  [ -n "$started" ] || { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/createdb" -h "$dir" -p "$port" -U tavka tavka_test
  echo "$dir"
  echo "postgresql://tavka@localhost:$port/tavka_test?host=$dir"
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
