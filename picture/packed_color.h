#pragma once

// A colour as one 32-bit value: R in bits 0-7, G in bits 8-15, B in bits
// 16-23 (R + 256 × G + 65536 × B). Bits 24-31 are ignored when splitting,
// so every channel read from a PackedColor lies in 0..255.

#include <cstdint>

namespace unveil {

using PackedColor = std::uint32_t;

struct Channels {
  std::int32_t R;
  std::int32_t G;
  std::int32_t B;
};

constexpr Channels splitColor(PackedColor color) {
  return {static_cast<std::int32_t>(color & 255u),
          static_cast<std::int32_t>((color & 65280u) / 256u),
          static_cast<std::int32_t>((color & 16711680u) / 65536u)};
}

// The channels must already lie in 0..255.
constexpr PackedColor packColor(std::int32_t R, std::int32_t G, std::int32_t B) {
  return static_cast<PackedColor>(R + 256 * G + 65536 * B);
}

}  // namespace unveil
