#!/usr/bin/env bash
# The price of the part sketch: the example label (TavkiShab.tv, which
# draws the part with its banded edges) against the same label with the
# grey rectangle and four edge texts it replaced
# (bench/labels/example-rectangle.tv), each printing 10,000 labels of the
# example data to one PDF in batch mode. Best of five runs each, taken in
# turns; the ratio is the figure (target: at most 1.05). The machine's
# speed drifts by a tenth from minute to minute: with --instructions the
# figure is counted in instructions by callgrind instead (1,000 labels
# less the cost of a one-label run), the same on every run.
# Usage: bench/part_sketch_bench.sh [labels, default 10000] [--instructions]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
labels="${1:-10000}"
count="${2:-}"
"$root/scripts/build.sh" --target tavka >/dev/null

W=$(mktemp -d /tmp/tavka-sketch-bench.XXXXXX)
trap 'rm -rf "$W"' EXIT
export HOME=$W XDG_CONFIG_HOME=$W/.config QT_QPA_PLATFORM=offscreen
# The example's rows over and over, one label each, every part id its own.
python3 - "$root/examples/parts.tav" "$W/data.tav" "$labels" <<'PY'
import sys
source, target, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
lines = open(source, encoding="utf-8-sig", newline="").read().split("\r\n")
header = lines[0].split("\t")
rows = [l.split("\t") for l in lines[1:] if l]
copies, part = header.index("TAVCopies"), header.index("ID детали")
out = [lines[0]]
for n in range(count):
    row = list(rows[n % len(rows)])
    row[copies] = "1"
    row[part] = "%s-%d" % (row[part], n)
    out.append("\t".join(row))
open(target, "w", encoding="utf-8-sig", newline="").write("\r\n".join(out) + "\r\n")
PY

run() {
  /usr/bin/time -f '%e' -o "$W/time.txt" "$build/bin/tavka" --batch /DATAFILE="$W/data.tav" /SHABLONFILE="$1" \
    /PRINT_ALL /EX_PDF="$W/out.pdf" >/dev/null 2>&1
  cat "$W/time.txt"
}
sketch="$build/bin/TavkiShab.tv"
rectangle="$root/bench/labels/example-rectangle.tv"

if [ "$count" = "--instructions" ]; then
  head -2 "$W/data.tav" >"$W/one.tav"
  instructions() {
    valgrind --tool=callgrind --callgrind-out-file="$W/cg.out" "$build/bin/tavka" --batch /DATAFILE="$1" \
      /SHABLONFILE="$2" /PRINT_ALL /EX_PDF="$W/out.pdf" 2>&1 | awk '/Collected/ {print $4}' | tr -d ,
  }
  base=$(instructions "$W/one.tav" "$rectangle")
  r=$(instructions "$W/data.tav" "$rectangle")
  s=$(instructions "$W/data.tav" "$sketch")
  awk -v r="$r" -v s="$s" -v b="$base" -v n="$labels" 'BEGIN{
    printf "%d labels, instructions per label: grey rectangle %.0f, part sketch %.0f\n", n, (r-b)/n, (s-b)/n;
    printf "  sketch / rectangle: %.3f (target at most 1.05)\n", (s-b)/(r-b)}'
  exit 0
fi
run "$sketch" >/dev/null
best_sketch=999 best_rectangle=999
for _ in 1 2 3 4 5; do
  t=$(run "$rectangle"); best_rectangle=$(awk -v a="$t" -v b="$best_rectangle" 'BEGIN{print (a<b)?a:b}')
  t=$(run "$sketch"); best_sketch=$(awk -v a="$t" -v b="$best_sketch" 'BEGIN{print (a<b)?a:b}')
done
echo "$labels labels to PDF: grey rectangle ${best_rectangle} s, part sketch ${best_sketch} s"
awk -v s="$best_sketch" -v r="$best_rectangle" 'BEGIN{printf "  sketch / rectangle: %.3f (target at most 1.05)\n", s / r}'
