#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite headless.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh" --tests
"$root/scripts/build.sh"
# A print queue for the printing tests (they skip without one).
"$root/scripts/cups.sh"
# A PostgreSQL server of its own for the print journal's tests, stopped
# whatever ends the run. In CI those tests fail without it.
if pg="$("$root/scripts/postgres.sh" start)"; then
  pg_dir="$(echo "$pg" | head -1)"
  trap '"$root/scripts/postgres.sh" stop "$pg_dir"' EXIT
  export TAVKA_TEST_POSTGRES_URI="$(echo "$pg" | tail -1)"
elif [ "${CI:-}" = "true" ]; then
  echo "postgres: the test server did not start" >&2
  exit 1
else
  echo "postgres: the test server did not start; the PostgreSQL journal tests will skip" >&2
fi
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
