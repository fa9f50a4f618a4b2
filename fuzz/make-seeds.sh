#!/usr/bin/env bash
# Writes the seeds of the printer application's fuzz targets into fuzz/seeds/, as its tests make
# their fixtures: pictures and raster pages of a word by Ghostscript, a PDF in an embedded
# TrueType font by cups-filters' texttopdf, the rest by make_seeds (hand-made PDFs, a state file,
# settings). Run it after fuzz/run.sh has configured build/fuzz; the seeds are kept in git.
set -euo pipefail
cd "$(dirname "$0")/.."
seeds=fuzz/seeds
build=build/fuzz
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in pdf_font_repair_fuzz pdf_text_fuzz picture_file_fuzz page_image_fuzz \
  raster_pages_fuzz state_file_fuzz printer_settings_fuzz web_values_fuzz; do
  mkdir -p "$seeds/$target"
done

cmake --build "$build" -j 4 --target make_seeds >/dev/null
"$build/fuzz/make_seeds" "$seeds"

# A word on a page of 60 x 40 pixels at 60 dpi: small, yet with ink to read, and within the
# resolutions a raster page is read at.
word="/Helvetica findfont 20 scalefont setfont 2 8 moveto (Ab) show showpage"
render() {  # device options... output
  local out=${*: -1}
  gs -q -dSAFER -dBATCH -dNOPAUSE -r60 -g60x40 "${@:1:$#-1}" -o "$out" -c "$word" >/dev/null 2>&1
}
render -sDEVICE=pnggray "$seeds/picture_file_fuzz/word.png"
render -sDEVICE=jpeggray -dJPEGQ=90 "$seeds/picture_file_fuzz/word.jpg"
render -sDEVICE=pwgraster -dcupsColorSpace=18 -dcupsBitsPerColor=8 "$seeds/raster_pages_fuzz/word.pwg"
render -sDEVICE=urf -dcupsColorSpace=18 -dcupsBitsPerColor=8 "$seeds/raster_pages_fuzz/word.urf"
render -sDEVICE=pwgraster -dcupsColorSpace=3 -dcupsBitsPerColor=1 "$seeds/raster_pages_fuzz/word_1bit.pwg"

# A kept page as the raster job writes it (a PGM with its resolution, gzip-compressed), and the
# same uncompressed, whose header the fuzzer reaches at once.
render -sDEVICE=pgmraw "$scratch/word.pgm"
{ printf 'P5\n# dpi 300 300\n'; tail -c +4 "$scratch/word.pgm"; } >"$seeds/page_image_fuzz/word.pgm"
gzip -1 -n -c "$seeds/page_image_fuzz/word.pgm" >"$seeds/page_image_fuzz/word.pgm.gz"
cp "$seeds/page_image_fuzz/word.pgm.gz" "$seeds/picture_file_fuzz/kept_page.pgm.gz"

# As another computer's CUPS sends text: glyph numbers in an embedded TrueType font.
printf 'Ab\n' >"$scratch/word.txt"
CHARSET=utf-8 /usr/lib/cups/filter/texttopdf 1 user word 1 "" "$scratch/word.txt" \
  >"$seeds/pdf_font_repair_fuzz/texttopdf.pdf"
cp "$seeds/pdf_font_repair_fuzz/texttopdf.pdf" "$seeds/pdf_text_fuzz/texttopdf.pdf"
