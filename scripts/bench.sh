#!/usr/bin/env bash
# Builds and runs the benchmarks; prints their figures. The side-by-side
# run against gLabels is bench/glabels_compare.sh (it installs glabels).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
"$root/scripts/setup.sh"
"$root/scripts/build.sh" >/dev/null
for bench in table params data_file data_exchange print_queue; do
  echo "== $bench"
  "$build/bench/tavka_${bench}_bench"
done
for window in startup grid designer preview; do
  echo "== window: $window"
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bench/tavka_ui_bench" "$window" 2>/dev/null
done
echo "== print runs"
"$root/bench/print_run_bench.sh"
echo "== second start"
"$root/bench/instance_roundtrip.sh" 30
