#pragma once

// The white and black points of a picture: per channel, the largest and the
// smallest channel value over its pixels, at the picture's depth (a grey
// pixel counts in all three channels, alpha takes no part). The extremes are
// taken per channel independently, so neither point need be the colour of
// any pixel. A picture may be measured whole or a band of rows at a time.

#include <array>
#include <cstdint>
#include <optional>

#include "channel_histograms.h"
#include "channel_range.h"
#include "picture.h"

namespace unveil {

class ChannelExtremes {
 public:
  // Over values 0 … channelMaximum: the running minima start there.
  explicit ChannelExtremes(std::int32_t channelMaximum = kChannelMaximum)
      : black_{channelMaximum, channelMaximum, channelMaximum} {}

  // Every pixel of the rows.
  void include(const BandView& rows);
  void include(const ChannelExtremes& other);
  void include(const Channels& color);

  // The running maxima start at 0, the minima at the channel maximum.
  const std::array<std::int32_t, 3>& white() const { return white_; }
  const std::array<std::int32_t, 3>& black() const { return black_; }

 private:
  std::array<std::int32_t, 3> white_{0, 0, 0};
  std::array<std::int32_t, 3> black_;
};

struct FoundPoints {
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
};

// The points of a picture with a share of each channel's brightest and
// darkest values left out (ChannelHistograms); with none left out, exactly
// the extremes the window's finder takes. Measures whole pictures or bands,
// of values 0 … channelMaximum.
class PointMeasure {
 public:
  explicit PointMeasure(ClipShare clip = {}, std::int32_t channelMaximum = kChannelMaximum);

  void include(const BandView& rows);
  void include(const PointMeasure& other);
  FoundPoints points() const;

 private:
  ClipShare clip_;
  // Only the one the share needs is made.
  std::optional<ChannelExtremes> extremes_;
  std::optional<ChannelHistograms> histograms_;
};

// The whole picture, on several threads when it is large.
FoundPoints findPoints(const Picture& picture, ClipShare clip);

}  // namespace unveil
