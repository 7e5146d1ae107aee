#!/usr/bin/env bash
# Times Tavka and gLabels 3 side by side on the same furniture labels
# (80 x 50 mm, 2 x 5 on A4) with the comparison kit (gen.py, compare.sh,
# the gLabels document): Tavka end to end through batch mode, from the
# label data file and the template to one PDF.
# Usage: bench/glabels_compare.sh [ROWS=10000] [KIT folder, default ../shared/bench/glabels]
#        ENGINE=1 bench/glabels_compare.sh ... times the layout engine alone
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rows="${1:-10000}"
kit="$(cd "${2:-$root/../shared/bench/glabels}" && pwd)"
build="${TAVKA_BUILD_DIR:-$root/build}"

if ! command -v glabels-3-batch >/dev/null || [ ! -x /usr/bin/time ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends glabels time poppler-utils >/dev/null
fi
"$root/scripts/build.sh" --target tavka tavka_label_bench >/dev/null
export QT_QPA_PLATFORM=offscreen
if [ -n "${ENGINE:-}" ]; then
  command="$build/bench/tavka_label_bench \$W/data_$rows.tav $root/bench/labels/furniture-80x50.tfrx \$W/tavka.pdf"
else
  # Its own settings folder, so the run neither reads nor writes the user's.
  command="HOME=\$W XDG_CONFIG_HOME=\$W/.config $build/bin/tavka --batch /DATAFILE=\$W/data_$rows.tav /SHABLONFILE=$root/bench/labels/furniture-80x50.tv /PRINT_ALL /EX_PDF=\$W/tavka.pdf"
fi
bash "$kit/compare.sh" "$rows" "$command"
