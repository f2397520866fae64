#!/usr/bin/env bash
# Makes a camera-sized photograph for trying the window out: the sample
# picture enlarged to 6000 × 4000 pixels (24 megapixels, 3:2 like the
# sample) and saved as a JPEG at quality 92, as a camera would.
#
#   scripts/make-camera-photo.sh [OUTPUT.jpg]      (default build/camera-photo.jpg)
set -euo pipefail
cd "$(dirname "$0")/.."
output=${1:-build/camera-photo.jpg}
bash scripts/install-deps.sh netpbm libjpeg-turbo-progs
mkdir -p "$(dirname "$output")"
bmptopnm assets/sample_picture.bmp 2>/dev/null | pnmscale -width 6000 -height 4000 2>/dev/null |
  cjpeg -quality 92 >"$output"
echo "Saved $output (6000 x 4000)"
