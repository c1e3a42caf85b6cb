#!/usr/bin/env bash
# Re-reads the shared sample pages with the OCR engine in its TSV form and
# keeps the result as test pages in tools/tests/data (NAME.tsv). Needs the
# Debian packages tesseract-ocr, tesseract-ocr-eng and tesseract-ocr-kor.
# The engine's vertical Korean model is not packaged; the vertical page is
# read with the horizontal one, which still gives its vertical lines.
#
#   tools/tests/make_tsv_data.sh [samples-dir]   (default ../shared/samples)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
samples=${1:-$root/../shared/samples}
data=$root/tools/tests/data
command -v tesseract >/dev/null || {
  echo "make_tsv_data: needs tesseract (apt-get install tesseract-ocr tesseract-ocr-eng tesseract-ocr-kor)" >&2
  exit 1
}
read_page() {  # NAME LANGUAGES
  OMP_THREAD_LIMIT=1 tesseract "$samples/$1.png" "$data/$1" -l "$2" tsv 2>/dev/null
  echo "$data/$1.tsv: $(wc -c <"$data/$1.tsv") bytes"
}
read_page p02_en_news2x2 eng
read_page p04_en_letter eng
read_page p10_ko_news2x2 kor+eng
read_page p14_ko_vert_news kor
