#pragma once

// One press's arithmetic as tables: for each channel and each channel value,
// the clamped result, or the failure its computation raises. Every result
// channel of an inversion depends only on that channel's value and the
// press's estimate, so 3 × kChannelValueCount computations stand for the
// whole picture.

#include <array>
#include <cstdint>
#include <exception>

#include "channel_range.h"
#include "packed_color.h"
#include "pixel_inversion.h"

namespace unveil {

struct ChannelTable {
  std::array<std::uint8_t, kChannelValueCount> result{};
  // Set where toLinear of the value fails, or else where its solve fails.
  std::array<std::exception_ptr, kChannelValueCount> linearFailure;
  std::array<std::exception_ptr, kChannelValueCount> solveFailure;
  std::array<bool, kChannelValueCount> fails{};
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
