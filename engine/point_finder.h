#pragma once

// The white and black points of a picture: per channel, the largest and the
// smallest 8-bit value over its pixels. The extremes are taken per channel
// independently, so neither point need be the colour of any pixel. A
// picture may be measured whole or a band of rows at a time.

#include <array>
#include <cstdint>

#include "actions.h"
#include "picture.h"

namespace unveil {

class ChannelExtremes {
 public:
  // Rows firstRow to endRow − 1 of the picture.
  void include(const Picture& picture, std::int32_t firstRow, std::int32_t endRow);
  void include(const ChannelExtremes& other);

  // The running maxima start at 0, the minima at 255.
  const std::array<std::int32_t, 3>& white() const { return white_; }
  const std::array<std::int32_t, 3>& black() const { return black_; }

 private:
  void include(const Channels& color);

  std::array<std::int32_t, 3> white_{0, 0, 0};
  std::array<std::int32_t, 3> black_{255, 255, 255};
};

// The whole picture, on several threads when it is large.
ChannelExtremes extremesOf(const Picture& picture);

// The panel's white point fields R, G, B, then its black point fields.
void showPoints(TextFields& fields, Panel panel, const ChannelExtremes& extremes);

}  // namespace unveil
