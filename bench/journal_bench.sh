#!/usr/bin/env bash
# What the print journal costs a 10,000-label PDF run (SQLite and a local
# PostgreSQL server started for the purpose), and how fast a search among
# a million journaled labels answers.
#
#   bench/journal_bench.sh [ROUNDS, default 5]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
cmake --build "$build" --target tavka_journal_bench tavka >/dev/null
bench="$(find "$build" -name tavka_journal_bench -type f -perm -u+x | head -1)"
pg="$("$root/scripts/postgres.sh" start)"
trap '"$root/scripts/postgres.sh" stop "$(echo "$pg" | head -1)"' EXIT
"$bench" "${1:-5}" "$(echo "$pg" | tail -1)"
