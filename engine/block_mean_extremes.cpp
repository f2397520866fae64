/*
 * Keeps the largest and smallest block mean per channel while rows arrive in bands. include adds
 * samples to the sums of each block across, and after blockSize_ rows closeBlockRow turns the sums
 * into means and folds them into points_. The row count outlives a call, so a block row may span
 * several bands.
 */
#include "block_mean_extremes.h"

#include <algorithm>

#include "sample_walk.h"

namespace unveil {

BlockMeanExtremes::BlockMeanExtremes(std::int32_t blockSize, std::int32_t channelMaximum)
    : blockSize_(blockSize) {
  points_.black = {channelMaximum, channelMaximum, channelMaximum};
}

void BlockMeanExtremes::include(const BandView& rows) {
  if (sums_.empty()) {
    width_ = rows.width;
    // Rounded up to count a block cut by the right edge: 20 pixels in blocks of 8 give 3 entries,
    // the last covering 4 pixels.
    sums_.resize(static_cast<std::size_t>((width_ + blockSize_ - 1) / blockSize_));
  }
  walkSamples(rows, 0, width_, [this](const auto& band) {
    for (const auto run : band) {
      for (std::size_t block = 0; block < sums_.size(); ++block) {
        const std::size_t first = block * static_cast<std::size_t>(blockSize_);
        const std::size_t end = std::min(first + static_cast<std::size_t>(blockSize_), run.pixels);
        // A row's part of the block, summed apart so that it stays in
        // registers.
        std::array<std::uint64_t, 3> part{};
        for (std::size_t x = first; x < end; ++x) {
          for (int channel = 0; channel < 3; ++channel)
            part[channel] += static_cast<std::uint64_t>(run.value(x, channel));
        }
        for (int channel = 0; channel < 3; ++channel) sums_[block][channel] += part[channel];
      }
      if (++rowsInBlockRow_ == blockSize_) {
        closeBlockRow(points_);
        std::fill(sums_.begin(), sums_.end(), std::array<std::uint64_t, 3>{});
        rowsInBlockRow_ = 0;
      }
    }
  });
}

void BlockMeanExtremes::closeBlockRow(FoundPoints& points) const {
  for (std::size_t block = 0; block < sums_.size(); ++block) {
    const std::int32_t blockWidth =
        std::min<std::int32_t>(blockSize_, width_ - static_cast<std::int32_t>(block) * blockSize_);
    // Counts the pixels the block really has, fewer at the right edge and in a last block row cut
    // short.
    const std::uint64_t pixels = static_cast<std::uint64_t>(blockWidth) * rowsInBlockRow_;
    for (int channel = 0; channel < 3; ++channel) {
      const auto mean =
          static_cast<std::int32_t>((2 * sums_[block][channel] + pixels) / (2 * pixels));
      points.white[channel] = std::max(points.white[channel], mean);
      points.black[channel] = std::min(points.black[channel], mean);
    }
  }
}

FoundPoints BlockMeanExtremes::points() const {
  // An unfinished block row is folded into a copy, so that include can still go on with it
  // afterwards.
  FoundPoints points = points_;
  if (rowsInBlockRow_ > 0) closeBlockRow(points);
  return points;
}

}  // namespace unveil
