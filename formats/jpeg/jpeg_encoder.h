#pragma once

// JPEG encoding to memory: RGB input (a grey palette picture expanded to
// R = G = B), libjpeg defaults, floating-point DCT, quality 100 (unless the
// settings say otherwise) with baseline forced, JFIF 1.01 with density unit 0
// at 1:1, YCbCr 4:2:0, standard Huffman tables, no restart markers and no
// other markers. It is JpegFormat's encode.

#include <cstdint>
#include <vector>

#include "jpeg_row_encoder.h"
#include "picture.h"

namespace unveil {

std::vector<std::uint8_t> encodeJpeg(const Picture& picture,
                                     const JpegEncoderSettings& settings = {});

}  // namespace unveil
