#!/usr/bin/env bash
# Measures Japanese UI fonts from Debian's packages against the window's
# labels (bench/label_font_widths.cpp): how many labels run past their table
# width and how many would have to be condensed to stay clear of the next
# control. The window uses the best (app/window_font.cpp).
#
#   scripts/measure-label-fonts.sh [BUILD_DIR]
#
# Installs the candidate font packages first (only this script needs them
# all; install-deps.sh installs the chosen one).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

bash scripts/install-deps.sh fonts-noto-cjk fonts-horai-umefont fonts-ipafont-gothic \
  fonts-ipaexfont-gothic fonts-vlgothic fonts-takao-gothic fonts-umeplus fonts-migmix \
  fonts-morisawa-bizud-gothic fonts-sawarabi-gothic fonts-komatuna
cmake --build "$build" --target label_font_widths >/dev/null
QT_QPA_PLATFORM=offscreen "$build/bench/label_font_widths" \
  "Noto Sans CJK JP" "Ume UI Gothic" "Ume P Gothic" "UmePlus P Gothic" "IPAPGothic" \
  "IPAexGothic" "VL PGothic" "TakaoPGothic" "MigMix 1P" "BIZ UDPGothic" "Sawarabi Gothic" \
  "Komatuna P" 2>/dev/null
