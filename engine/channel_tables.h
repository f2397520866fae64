#pragma once

// One press's arithmetic as tables: for each channel and each channel value
// 0 … N (N the channel maximum the tables are built for, 255 or 65535), the
// clamped result, or the failure its computation raises. Every result
// channel of an inversion depends only on that channel's value and the
// press's estimate, so 3 × (N + 1) computations stand for the whole picture.

#include <array>
#include <cstdint>
#include <exception>
#include <vector>

#include "channel_range.h"
#include "packed_color.h"
#include "pixel_inversion.h"

namespace unveil {

struct ChannelTable {
  // N + 1 entries each.
  std::vector<std::uint16_t> result;
  // Set where toLinear of the value fails, or else where its solve fails.
  std::vector<std::exception_ptr> linearFailure;
  std::vector<std::exception_ptr> solveFailure;
  std::vector<std::uint8_t> fails;
  bool anyFails = false;
};

struct ChannelTables {
  std::int32_t channelMaximum = kChannelMaximum;
  std::array<ChannelTable, 3> channels;

  // The formulas' values 0 … channelMaximum; results are clamped to it.
  static ChannelTables build(const ChannelFormulas& formulas,
                             std::int32_t channelMaximum = kChannelMaximum);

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
