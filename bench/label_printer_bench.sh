#!/usr/bin/env bash
# Label printers' languages against the PDF export: 10,000 labels of 58 x
# 40 mm at 203 dpi (labels a second, bytes a label), then the peak memory
# of each output as the count grows, one process a run.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
bench="$build/bench/tavka_label_printer_bench"
export QT_QPA_PLATFORM=offscreen
for output in pdf zpl tspl; do
  "$bench" 10000 "$output"
done
echo "-- memory as the count grows"
for output in zpl tspl pdf; do
  for labels in 2500 10000 40000; do
    "$bench" "$labels" "$output"
  done
done
