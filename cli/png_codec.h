#pragma once

// Lossless PNG reading and writing in memory through libpng, for the
// command-line program (the window reads and writes JPEG only).
//
// Reading accepts every PNG colour type at 1 to 16 bits: alpha is dropped
// (the stored colour is kept, not blended), 16-bit samples are scaled to
// 8 bits with rounding, palette files become direct colour, and grey files
// (with or without alpha) become a grey palette picture of the 256 greys
// 0..255 with each pixel's grey as its index, so that, like a greyscale
// JPEG, the picture stays grey through the inversions. Colour-space chunks
// (gAMA, cHRM, sRGB, iCCP) are ignored: samples are taken as stored.
//
// Writing stores a direct-colour picture as 8-bit RGB and a grey palette
// picture as 8-bit grey, so a written file reads back pixel for pixel equal.

#include <cstdint>
#include <span>
#include <vector>

#include "failure.h"
#include "picture.h"

namespace unveil {

// A PNG file that libpng refuses, "PNG エラー: <libpng's reason>".
class PngFailure : public Failure {
 public:
  using Failure::Failure;
};

// True when the data begin with the eight-byte PNG signature.
bool isPng(std::span<const std::uint8_t> data);

// Throws PngFailure for a damaged or truncated file and
// PictureTooLargeFailure, before allocating the pixels, for one too large.
Picture decodePng(std::span<const std::uint8_t> data);

std::vector<std::uint8_t> encodePng(const Picture& picture);

}  // namespace unveil
