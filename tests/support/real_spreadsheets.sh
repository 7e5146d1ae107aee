#!/usr/bin/env bash
# Writes the parts table of real_spreadsheets.py with every program the
# spreadsheet tests read files of: openpyxl, XlsxWriter and pandas, then
# LibreOffice Calc (a Russian desktop: .ods, .xlsx, .csv) and Gnumeric
# (.ods, .xlsx) save it again; LibreOffice also shows how numbers under
# common formats look (formats-shown.csv) and saves them as .ods. A
# program that is missing fails the run.
set -euo pipefail
folder="$1"
here="$(cd "$(dirname "$0")" && pwd)"
mkdir -p "$folder"
for tool in /usr/bin/python3 soffice ssconvert; do
  command -v "$tool" >/dev/null || { echo "real_spreadsheets: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
/usr/bin/python3 "$here/real_spreadsheets.py" "$folder"

profile="$(mktemp -d)"
trap 'rm -rf "$profile"' EXIT
calc() {
  local source="${3:-openpyxl}" target="${4:-libreoffice}"
  LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 soffice --headless --norestore -env:UserInstallation="file://$profile" \
    --convert-to "$1" --outdir "$profile/out" "$folder/$source.xlsx" >/dev/null 2>&1
  mv "$profile/out/$source.$2" "$folder/$target.$2"
}
calc ods ods
calc xlsx xlsx
# As a Russian desktop writes it: ";" between fields, UTF-8, cells as shown.
calc 'csv:Text - txt - csv (StarCalc):59,34,76,1,,1049,false,true,true' csv
# The formatted numbers: as LibreOffice shows them, and saved by it as .ods.
calc 'csv:Text - txt - csv (StarCalc):59,34,76,1,,1049,false,true,true' csv formats formats-shown
calc ods ods formats formats

ssconvert "$folder/openpyxl.xlsx" "$folder/gnumeric.ods" >/dev/null 2>&1
ssconvert "$folder/openpyxl.xlsx" "$folder/gnumeric.xlsx" >/dev/null 2>&1
ls "$folder"
