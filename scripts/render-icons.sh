#!/usr/bin/env bash
# Renders the PNG sizes of the icon from its SVG. The PNGs are committed, so
# building and packaging need no SVG renderer; run this after editing the SVG.
#
#   scripts/render-icons.sh
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh librsvg2-bin

icon=io.github.unveil.Unveil
for size in 48 128 256; do
  rsvg-convert --width "$size" --height "$size" "data/icons/$icon.svg" \
    --output "data/icons/${size}x${size}/$icon.png"
done
