#!/usr/bin/env bash
# Opens the logbook's CSV export in LibreOffice Calc (headless, with the CSV filter options the
# import dialog gives) and in Gnumeric (ssconvert), in an English and a German locale, and checks
# that the quantities arrive as numbers, the texts as text and an unknown code as an empty cell.
# Usage: spreadsheet_import_check.sh EXPORT_WRITER   (exit 77, skipped, without the tools)
set -euo pipefail
writer="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in soffice ssconvert localedef python3; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: '$tool' is missing (scripts/deps.sh test installs LibreOffice Calc and Gnumeric)"
    exit 77
  fi
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The two locales, built here so that the machine needs none generated.
export LOCPATH="$work/locales"
mkdir -p "$LOCPATH"
for locale in en_US de_DE; do
  localedef -i "$locale" -f UTF-8 "$LOCPATH/$locale.UTF-8" 2>/dev/null || true
  if [ ! -d "$LOCPATH/$locale.UTF-8" ]; then
    echo "SKIP: the $locale locale could not be built (the locales package has its sources)"
    exit 77
  fi
done

"$writer" "$work/comma.csv" comma en_US
"$writer" "$work/semicolon_de.csv" semicolon de_DE

# LibreOffice: separator, text delimiter ("), UTF-8 (76), from line 1, standard columns, and the
# language the dialog's "Language" box sets (1033 English (USA), 1031 German (Germany)).
calc() {
  local name="$1" csv="$2" options="$3" locale="$4"
  mkdir -p "$work/$name"
  LC_ALL="$locale" HOME="$work/home" soffice -env:UserInstallation="file://$work/profile" \
    --headless --norestore --infilter="CSV:$options" --convert-to fods \
    --outdir "$work/$name" "$csv" >"$work/$name.log" 2>&1
  python3 "$here/spreadsheet_cells.py" fods "$work/$name/$(basename "${csv%.csv}").fods" "$name"
}
calc calc_en_comma "$work/comma.csv" "44,34,76,1,,1033" en_US.UTF-8
calc calc_de_comma_as_english "$work/comma.csv" "44,34,76,1,,1033" de_DE.UTF-8
calc calc_de_semicolon "$work/semicolon_de.csv" "59,34,76,1,,1031" de_DE.UTF-8

# Gnumeric opens a file of commas (or tabs) without asking; numbers with a decimal point are
# numbers in the German locale too. A file of semicolons it reads only through its GUI's
# configurable text import, which ssconvert cannot drive.
gnumeric() {
  local name="$1" csv="$2" locale="$3"
  LC_ALL="$locale" HOME="$work/home" ssconvert "$csv" "$work/$name.gnumeric" >"$work/$name.log" 2>&1
  python3 "$here/spreadsheet_cells.py" gnumeric "$work/$name.gnumeric" "$name"
}
gnumeric gnumeric_en_comma "$work/comma.csv" en_US.UTF-8
gnumeric gnumeric_de_comma "$work/comma.csv" de_DE.UTF-8
echo "all spreadsheets read the numbers as numbers"
