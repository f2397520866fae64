#pragma once

// The range of the channel values the engine works on: 0 … kChannelMaximum
// in every channel. The curves scale by the maximum, and the per-channel
// tables hold one entry for each of the kChannelValueCount values.

#include <cstddef>
#include <cstdint>

namespace unveil {

inline constexpr std::int32_t kChannelMaximum = 255;
inline constexpr std::size_t kChannelValueCount = kChannelMaximum + 1;

// kChannelMaximum above it, 0 below 0, else n: applied to the whole 64-bit
// value.
constexpr std::int32_t clampChannel(std::int64_t n) {
  if (n > kChannelMaximum) return kChannelMaximum;
  if (n < 0) return 0;
  return static_cast<std::int32_t>(n);
}

}  // namespace unveil
