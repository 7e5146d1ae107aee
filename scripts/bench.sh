#!/usr/bin/env bash
# Builds and runs the benchmarks; prints their figures.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
for bench in "$build"/bench/tavka_*_bench; do
  echo "== $(basename "$bench")"
  "$bench"
done
