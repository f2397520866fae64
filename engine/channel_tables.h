#pragma once

// One press's arithmetic as tables: for each channel and each 8-bit value,
// the clamped result, or the failure its computation raises. Every result
// channel of an inversion depends only on that channel's value and the
// press's estimate, so 3 × 256 computations stand for the whole picture.

#include <array>
#include <cstdint>
#include <exception>

#include "packed_color.h"
#include "pixel_inversion.h"

namespace unveil {

struct ChannelTable {
  std::array<std::uint8_t, 256> result{};
  // Set where toLinear of the value fails, or else where its solve fails.
  std::array<std::exception_ptr, 256> linearFailure;
  std::array<std::exception_ptr, 256> solveFailure;
  std::array<bool, 256> fails{};
  bool anyFails = false;
};

struct ChannelTables {
  std::array<ChannelTable, 3> channels;

  static ChannelTables build(const ChannelFormulas& formulas);

  bool anyFails() const {
    return channels[0].anyFails || channels[1].anyFails || channels[2].anyFails;
  }
  bool fails(const Channels& pixel) const {
    return channels[0].fails[pixel.R] || channels[1].fails[pixel.G] || channels[2].fails[pixel.B];
  }
  // The failure a pixel raises first: its three toLinear come before its
  // three solves. Null when it raises none.
  std::exception_ptr failureOf(const Channels& pixel) const;
  Channels resultOf(const Channels& pixel) const {
    return {channels[0].result[pixel.R], channels[1].result[pixel.G], channels[2].result[pixel.B]};
  }
};

}  // namespace unveil
