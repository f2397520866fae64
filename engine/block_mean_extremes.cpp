#include "block_mean_extremes.h"

#include <algorithm>

namespace unveil {

BlockMeanExtremes::BlockMeanExtremes(std::int32_t blockSize, std::int32_t channelMaximum)
    : blockSize_(blockSize) {
  points_.black = {channelMaximum, channelMaximum, channelMaximum};
}

template <typename Sample>
void BlockMeanExtremes::addRow(const BandView& rows, std::int32_t y) {
  const BandLayout& layout = rows.layout;
  const auto* row = reinterpret_cast<const Sample*>(rows.row(y));
  const std::size_t stride = layout.samplesPerPixel();
  const int channels = layout.colourChannels;
  for (std::int32_t x = 0; x < width_; ++x) {
    std::array<std::uint64_t, 3>& sum = sums_[static_cast<std::size_t>(x / blockSize_)];
    const Sample* pixel = row + static_cast<std::size_t>(x) * stride;
    for (int channel = 0; channel < 3; ++channel)
      sum[channel] += pixel[channels == 1 ? 0 : channel];
  }
}

void BlockMeanExtremes::include(const BandView& rows) {
  if (sums_.empty()) {
    width_ = rows.width;
    sums_.resize(static_cast<std::size_t>((width_ + blockSize_ - 1) / blockSize_));
  }
  // A palette's indices become their greys first, a row at a time.
  std::vector<std::uint8_t> greyRow;
  std::array<std::uint8_t, 256> greys{};
  if (!rows.layout.palette.empty()) {
    greyRow.resize(static_cast<std::size_t>(width_));
    greys = greysOf(rows.layout.palette);
  }
  BandLayout greyLayout;
  greyLayout.colourChannels = 1;
  for (std::int32_t y = 0; y < rows.height; ++y) {
    if (!greyRow.empty()) {
      std::transform(rows.row(y), rows.row(y) + width_, greyRow.begin(),
                     [&](std::uint8_t index) { return greys[index]; });
      addRow<std::uint8_t>(BandView{greyLayout, greyRow.data(), width_, 1}, 0);
    } else if (rows.layout.bits == 16) {
      addRow<std::uint16_t>(rows, y);
    } else {
      addRow<std::uint8_t>(rows, y);
    }
    if (++rowsInBlockRow_ == blockSize_) {
      closeBlockRow(points_);
      std::fill(sums_.begin(), sums_.end(), std::array<std::uint64_t, 3>{});
      rowsInBlockRow_ = 0;
    }
  }
}

void BlockMeanExtremes::closeBlockRow(FoundPoints& points) const {
  for (std::size_t block = 0; block < sums_.size(); ++block) {
    const std::int32_t blockWidth =
        std::min<std::int32_t>(blockSize_, width_ - static_cast<std::int32_t>(block) * blockSize_);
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
  FoundPoints points = points_;
  if (rowsInBlockRow_ > 0) closeBlockRow(points);
  return points;
}

}  // namespace unveil
