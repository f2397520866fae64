#pragma once

// JPEG encoding to memory: RGB input (a grey palette picture expanded to
// R = G = B), libjpeg defaults, floating-point DCT, quality 100 with baseline
// forced, JFIF 1.01 with density unit 0 at 1:1, YCbCr 4:2:0, standard Huffman
// tables, no restart markers and no other markers.

#include <cstdint>
#include <vector>

#include "picture.h"

namespace unveil {

std::vector<std::uint8_t> encodeJpeg(const Picture& picture);

}  // namespace unveil
