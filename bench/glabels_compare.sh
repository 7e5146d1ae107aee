#!/usr/bin/env bash
# Times Tavka's layout engine and gLabels 3 side by side on the same
# furniture labels (80 x 50 mm, 2 x 5 on A4), with the comparison kit
# (gen.py, compare.sh, the gLabels document).
# Usage: bench/glabels_compare.sh [ROWS=10000] [KIT folder, default ../shared/bench/glabels]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rows="${1:-10000}"
kit="$(cd "${2:-$root/../shared/bench/glabels}" && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"

if ! command -v glabels-3-batch >/dev/null || [ ! -x /usr/bin/time ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends glabels time poppler-utils >/dev/null
fi
"$root/scripts/build.sh" --target tavka_label_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
bash "$kit/compare.sh" "$rows" \
  "$build/bench/tavka_label_bench \$W/data_$rows.tav $root/bench/labels/furniture-80x50.tfrx \$W/tavka.pdf"
