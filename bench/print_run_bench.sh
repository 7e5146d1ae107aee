#!/usr/bin/env bash
# Figures of whole print runs in batch mode on the comparison kit's
# furniture labels (80 x 50 mm, 10 to an A4 sheet):
#   - 10,000 and 100,000 labels to one PDF: time, peak memory, and how far
#     the 100,000 run is from ten times the 10,000 one (1.00 = linear);
#   - 1,000 sheets to black-and-white PNG images: pages/s and cores busy;
#   - a silent print of 10,000 labels on the CUPS queue "PDF": the time
#     until the job is in the scheduler's hands (the queue is held meanwhile
#     so that cups-pdf's own work does not compete; the job is cancelled);
#   - the join of two 500-sheet PDF parts.
# Usage: bench/print_run_bench.sh [KIT folder, default ../shared/bench/glabels]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kit="$(cd "${1:-$root/../shared/bench/glabels}" && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" --target tavka tavka_label_bench >/dev/null

W=$(mktemp -d /tmp/tavka-print-bench.XXXXXX)
trap 'rm -rf "$W"' EXIT
cd "$W"
python3 "$kit/gen.py" 10000 >/dev/null
python3 "$kit/gen.py" 100000 >/dev/null
template="$root/bench/labels/furniture-80x50.tv"
export HOME=$W XDG_CONFIG_HOME=$W/.config QT_QPA_PLATFORM=offscreen

# Runs the program once: "<wall s> <cpu s> <peak MB>".
run() {
  /usr/bin/time -f '%e %U %S %M' -o "$W/time.txt" "$build/bin/tavka" --batch "$@" >/dev/null 2>&1
  awk '{printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024}' "$W/time.txt"
}
# The best of three: the machine's own noise is large.
best() {
  local best=""
  for _ in 1 2 3; do
    local r; r=$(run "$@")
    if [ -z "$best" ] || awk -v a="$r" -v b="$best" 'BEGIN{split(a,x," ");split(b,y," ");exit !(x[1]<y[1])}'; then best=$r; fi
  done
  echo "$best"
}

sync
run /DATAFILE="$W/data_10000.tav" /SHABLONFILE="$template" /PRINT_ALL /EX_PDF="$W/warm.pdf" >/dev/null
read -r t10 c10 m10 <<<"$(best /DATAFILE="$W/data_10000.tav" /SHABLONFILE="$template" /PRINT_ALL /EX_PDF="$W/10k.pdf")"
echo "PDF, 10,000 labels:   ${t10} s (cpu ${c10} s), peak ${m10} MB, $(stat -c %s "$W/10k.pdf") bytes"
read -r t100 c100 m100 <<<"$(run /DATAFILE="$W/data_100000.tav" /SHABLONFILE="$template" /PRINT_ALL /EX_PDF="$W/100k.pdf")"
echo "PDF, 100,000 labels:  ${t100} s (cpu ${c100} s), peak ${m100} MB, $(stat -c %s "$W/100k.pdf") bytes"
awk -v a="$t100" -v b="$t10" 'BEGIN{printf "  100,000 / (10 x 10,000): %.2f\n", a / (10 * b)}'

mkdir -p "$W/png"
read -r ti ci mi <<<"$(run /DATAFILE="$W/data_10000.tav" /SHABLONFILE="$template" /PRINT_ALL /IMG_EXT=png /EX_IMG="$W/png")"
pages=$(find "$W/png" -name '*.png' | wc -l)
awk -v t="$ti" -v c="$ci" -v p="$pages" -v m="$mi" \
  'BEGIN{printf "PNG, %d sheets:      %.2f s, %.1f pages/s, %.2f cores busy, peak %d MB\n", p, t, p / t, c / t, m}'

if lpstat -p PDF >/dev/null 2>&1; then
  cupsdisable PDF 2>/dev/null || true
  before=$(lpstat -o PDF 2>/dev/null | awk '{print $1}')
  read -r tp cp mp <<<"$(run /DATAFILE="$W/data_10000.tav" /SHABLONFILE="$template" /PRINT_ALL /PRINTER=PDF /SILENT)"
  for job in $(lpstat -o PDF 2>/dev/null | awk '{print $1}'); do
    grep -qx "$job" <<<"$before" || cancel "$job" 2>/dev/null || true
  done
  cupsenable PDF 2>/dev/null || true
  echo "Print, 10,000 labels: ${tp} s until the job is with CUPS (cpu ${cp} s), peak ${mp} MB"
else
  echo "Print: no CUPS queue \"PDF\" (scripts/cups.sh sets one up)"
fi

head -5001 data_10000.tsv >part1.tsv
{ head -1 data_10000.tsv; tail -5000 data_10000.tsv; } >part2.tsv
for part in part1 part2; do
  "$build/bench/tavka_label_bench" "$part.tsv" "$root/bench/labels/furniture-80x50.tfrx" "$W/$part.pdf" >/dev/null 2>&1
done
echo -n "Join: "
"$build/bench/tavka_label_bench" --join "$W/joined.pdf" "$W/part1.pdf" "$W/part2.pdf" 2>/dev/null
