#pragma once

// Reading PNG through libpng: every colour type at 1 to 16 bits, the
// samples as stored (grey or R, G, B, alpha kept, 8 or 16 bits; palette
// files as 8-bit R, G, B and low-bit grey as 8-bit grey), with the
// transparency of a tRNS chunk as an alpha sample (8-bit for a palette,
// else of the samples' depth: 0 for the transparent grey or colour, the
// maximum elsewhere).
// Colour-space chunks (gAMA, cHRM, sRGB, iCCP) do not change the samples.
// Rows come one at a time from libpng, except from an interlaced file,
// whose passes cover the whole picture: it is read whole at the first
// readRows.
//
// Failures: a file libpng refuses (damaged, truncated) throws PngFailure; a
// stream that cannot be read throws cannotOpenFailure.

#include <memory>
#include <optional>

#include "picture_format.h"

namespace unveil {

// The reader with the header read; pngFormat().openReader judges its size
// before it starts decoding.
std::unique_ptr<PictureReader> openPngReader(ByteSource source);

// The header the reader would give, read up to the image data (a tRNS
// chunk, which adds alpha, may come anywhere before it), without reading a
// row; nothing for a file the reader would refuse.
std::optional<PictureHeader> peekPngHeader(ByteSource source);

}  // namespace unveil
