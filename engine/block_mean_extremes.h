#pragma once

// The white and black points of a picture seen at a block codec's scale:
// per channel, the largest and the smallest mean of the square blocks the
// picture divides into, counted from its top-left corner as a codec counts
// them (blocks cut by the right or bottom edge are averaged over the pixels
// they have). A lossy codec keeps each block's mean closely and spends its
// error on the detail within, so the ringing beside a hard edge, which
// pushes single pixels past the scene's white and black, leaves these
// extremes alone. Rows are measured in order, a band at a time.

#include <array>
#include <cstdint>
#include <vector>

#include "band_layout.h"
#include "point_finder.h"

namespace unveil {

class BlockMeanExtremes {
 public:
  BlockMeanExtremes(std::int32_t blockSize, std::int32_t channelMaximum);

  // The next rows of the picture, each band as wide as the first.
  void include(const BandView& rows);
  // Each mean rounded to the nearest value, halves upward.
  FoundPoints points() const;

 private:
  // Folds the summed block row into the extremes.
  void closeBlockRow(FoundPoints& points) const;

  std::int32_t blockSize_;
  std::int32_t width_ = 0;
  // Per block across, the sums of its three channels over the rows so far.
  std::vector<std::array<std::uint64_t, 3>> sums_;
  std::int32_t rowsInBlockRow_ = 0;
  FoundPoints points_;
};

}  // namespace unveil
