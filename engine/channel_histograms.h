#pragma once

// How often each value occurs in each channel of a picture, and the points
// that leave out a share of each channel's brightest and darkest values.
//
// The points with a share P left out: of a channel's N values in ascending
// order, k = floor(N × P) are left out at each end, and the black point is
// the value at rank k (0-based), the white point the value at rank N − 1 − k.
// P = 0 gives the extremes; rounding down means never more than P of the
// values are left out. A grey pixel counts in all three channels with its
// grey (a palette index with its palette's grey); alpha takes no part.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "band_layout.h"
#include "channel_range.h"

namespace unveil {

// A share of a channel's values, in millionths (10,000 per cent), kept as an
// integer so that the count left out is exact for any picture size.
struct ClipShare {
  static constexpr std::int64_t kWhole = 1'000'000;
  // Below half: the two ends never meet.
  std::int64_t perMillion = 0;

  bool none() const { return perMillion == 0; }
  // floor(count × share).
  std::int64_t of(std::int64_t count) const { return count * perMillion / kWhole; }
};

// "0.5" → 5,000 millionths: a percentage written with at most two whole
// digits and four decimals, so that it is exactly a whole number of
// millionths, below 50 %; none for any other text.
std::optional<ClipShare> parseClipShare(std::string_view text);

class ChannelHistograms {
 public:
  // Over values 0 … channelMaximum.
  explicit ChannelHistograms(std::int32_t channelMaximum = kChannelMaximum);

  // Every pixel of the rows, whose layout must be of the channel maximum.
  void include(const BandView& rows);
  void include(const ChannelHistograms& other);

  std::int64_t pixelCount() const { return pixels_; }
  // How many pixels have that value in the channel (0, 1 or 2).
  std::int64_t count(int channel, std::int32_t value) const {
    return counts_[static_cast<std::size_t>(channel)][static_cast<std::size_t>(value)];
  }
  // Per channel, as described above; with no pixels, 0 for white and the
  // channel maximum for black, as the running extremes start.
  std::array<std::int32_t, 3> white(ClipShare clip) const;
  std::array<std::int32_t, 3> black(ClipShare clip) const;

 private:
  // The value at 0-based rank `rank` of the channel in ascending order.
  std::int32_t valueAtRank(int channel, std::int64_t rank) const;

  std::int32_t channelMaximum_;
  std::array<std::vector<std::int64_t>, 3> counts_;
  std::int64_t pixels_ = 0;
};

}  // namespace unveil
