#!/usr/bin/env bash
# Installs every system package the build and the program need, and with
# --tests those the tests need too.
# Idempotent and quick when everything is present already.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config gettext
  # libraries
  qt6-base-dev libxcb1-dev libzint-dev libzip-dev zipcmp zipmerge ziptool libpugixml-dev libqpdf-dev libcups2-dev libxml2-dev zlib1g-dev
  # TIFF images, and the metric-compatible stand-ins for Arial and friends
  qt6-image-formats-plugins fonts-liberation2
  # Qt's own dialogs (file, font, colour, print) in the interface language
  qt6-translations-l10n
  # the print journal: SQLite by default, a shop's PostgreSQL server (the
  # tests start a server of their own)
  libqt6sql6-sqlite libqt6sql6-psql postgresql libsqlite3-dev libpq-dev
  # tests and benchmarks (libzbar reads label printers' barcodes back)
  libgtest-dev libgmock-dev libbenchmark-dev libzbar-dev
  # printing and output checks in tests
  cups printer-driver-cups-pdf poppler-utils zbar-tools xvfb python3
  # fonts with Cyrillic glyphs
  fonts-dejavu-core
)

# Only the tests need these (scripts/setup.sh --tests): the programs whose
# spreadsheets the import is tried against.
if [ "${1:-}" = "--tests" ]; then
  packages+=(libreoffice-calc-nogui gnumeric python3-openpyxl python3-xlsxwriter python3-pandas)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
