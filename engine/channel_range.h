#pragma once

// The range of the channel values the engine works on: 0 … N in every
// channel, where N is the channel maximum of the picture's depth, 255 for 8
// bits (the window's pictures) or 65535 for 16 bits. The curves scale by N
// and the per-channel tables hold N + 1 entries; kChannelMaximum names the
// 8-bit range that the window and the 8-bit picture model use.

#include <cstddef>
#include <cstdint>

namespace unveil {

inline constexpr std::int32_t kChannelMaximum = 255;
inline constexpr std::size_t kChannelValueCount = kChannelMaximum + 1;
// The channel maximum of 16-bit pictures.
inline constexpr std::int32_t kDeepChannelMaximum = 65535;

// maximum above it, 0 below 0, else n: applied to the whole 64-bit value.
constexpr std::int32_t clampChannel(std::int64_t n, std::int32_t maximum = kChannelMaximum) {
  if (n > maximum) return maximum;
  if (n < 0) return 0;
  return static_cast<std::int32_t>(n);
}

// A value of 0 … maximum as the nearest 8-bit value, round(value × 255 ÷
// maximum); from 16 bits this is value ÷ 257, which never falls halfway.
constexpr std::int32_t toEightBits(std::int32_t value, std::int32_t maximum) {
  return static_cast<std::int32_t>((std::int64_t{value} * kChannelMaximum + maximum / 2) / maximum);
}

}  // namespace unveil
