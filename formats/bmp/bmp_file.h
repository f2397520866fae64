#pragma once

// Uncompressed 24-bit BMP, the format the built-in sample picture is stored
// in: a 14-byte file header, a 40-byte information header, then rows of
// B, G, R bytes padded to a multiple of 4, bottom row first.

#include <cstdint>
#include <span>
#include <vector>

#include "picture.h"

namespace unveil {

// A direct-colour picture. Also reads top-down files (negative height).
// Throws Failure for anything but uncompressed 24-bit data.
Picture decodeBmp(std::span<const std::uint8_t> data);

// Bottom-up rows, no resolution given; a grey palette picture is written as
// its greys.
std::vector<std::uint8_t> encodeBmp(const Picture& picture);

}  // namespace unveil
