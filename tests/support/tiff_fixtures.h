#pragma once

// TIFF files as other programs write them, through libtiff itself: pages of
// grey or R, G, B samples with or without an extra sample, interleaved or in
// separate planes, in strips or tiles, reduced-resolution previews, and
// JPEG-compressed YCbCr (what Photoshop calls a JPEG TIFF).

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "band_layout.h"

namespace unveil::testing {

struct TiffPage {
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  // Colour channels, alpha (the extra sample) and depth; no palette.
  BandLayout layout;
  // Row after row, each pixel's samples in the layout's order.
  std::vector<std::uint16_t> samples;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  // Tiles of this many pixels a side, or strips when 0.
  std::uint32_t tileSide = 0;
  std::uint32_t rowsPerStrip = 5;
  // ExtraSamples' value, when the layout has alpha.
  std::uint16_t extraSample = EXTRASAMPLE_UNASSALPHA;
  // NewSubfileType: FILETYPE_REDUCEDIMAGE for a preview.
  std::uint32_t subfileType = 0;
  // R, G, B samples stored as YCbCr, 2 × 2 subsampled, JPEG-compressed at
  // quality 90 (the compression above is then ignored).
  bool ycbcrJpeg = false;
};

// The pages, a directory each, in their order. Throws std::runtime_error
// when libtiff refuses one.
void writeTiffPages(const std::string& path, const std::vector<TiffPage>& pages);

// A page of `layout` whose samples are a ramp in every channel, in range
// for the depth.
TiffPage rampPage(std::uint32_t width, std::uint32_t height, const BandLayout& layout);

}  // namespace unveil::testing
