#pragma once

// The pixel loop shared by the inversions.
//
// Every result channel of an inversion depends only on that channel's
// value and on the press's estimate: the channel value goes to linear light
// (toLinear), is solved for the scene value and comes back as a channel
// value (solve). So one press needs at most 3 × kChannelValueCount distinct
// computations.
//
// Two paths give identical pictures and identical failures:
// - Reference: pixel by pixel, columns outer and rows inner, reading Image1
//   and writing Image3 through the picture's pixel operations, each pixel's
//   three toLinear and then its three solves, clamped and written.
// - Tables: the 3 × kChannelValueCount results, and any failure each would raise, computed
//   once; then the picture is mapped through them. When a pixel's
//   computation fails, the failing pixel is the first one in the
//   column-outer, row-inner order whose values fail; every pixel before it is
//   written and none after it, and the failure raised is the one that pixel
//   raises first (its R, G, B toLinear, then its R, G, B solve).

#include <cstdint>

#include "extended.h"
#include "picture.h"

namespace unveil {

enum class PixelPath { Tables, Reference };

// One press's arithmetic for a pixel channel (0 = R, 1 = G, 2 = B).
class ChannelFormulas {
 public:
  virtual ~ChannelFormulas() = default;
  virtual StoredDouble toLinear(int channel, std::int32_t value) const = 0;
  // The scene value solved for, as a rounded, unclamped channel value.
  virtual std::int64_t solve(int channel, StoredDouble linear) const = 0;
};

// Writes the inverse of every pixel of input into output, in the pixel
// loop's order, or up to the first failing pixel and then throws its
// failure. The two must have the same size, and on the table path the same
// kind and palette (std::invalid_argument if not), as the window's slots
// always have.
void invertPixels(const Picture& input, Picture& output, const ChannelFormulas& formulas,
                  PixelPath path);

}  // namespace unveil
