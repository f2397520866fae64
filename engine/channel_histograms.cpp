#include "channel_histograms.h"

#include <algorithm>

namespace unveil {

void ChannelHistograms::include(const Picture& picture, std::int32_t firstRow,
                                std::int32_t endRow) {
  const std::int32_t width = picture.width();
  if (endRow <= firstRow || width == 0) return;
  pixels_ += std::int64_t{width} * (endRow - firstRow);
  if (picture.kind() == PictureKind::GreyPalette) {
    std::array<std::int64_t, 256> uses{};
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      const std::uint8_t* row = picture.row(y);
      for (std::int32_t x = 0; x < width; ++x) ++uses[row[x]];
    }
    for (std::size_t index = 0; index < picture.palette().size(); ++index) {
      const Channels grey = splitColor(picture.palette()[index]);
      counts_[0][static_cast<std::size_t>(grey.R)] += uses[index];
      counts_[1][static_cast<std::size_t>(grey.G)] += uses[index];
      counts_[2][static_cast<std::size_t>(grey.B)] += uses[index];
    }
    return;
  }
  static_assert(kChannelMaximum == 255, "one byte per channel value");
  // Two counters per channel, taken alternately, so that neighbouring equal
  // values (the common case) do not wait on one another's increments.
  std::array<std::array<std::uint32_t, kChannelValueCount>, 6> counts{};
  for (std::int32_t y = firstRow; y < endRow; ++y) {
    const std::uint8_t* row = picture.row(y);
    std::int32_t x = 0;
    for (; x + 1 < width; x += 2) {
      const std::uint8_t* pair = row + 3 * x;
      ++counts[0][pair[0]];
      ++counts[1][pair[1]];
      ++counts[2][pair[2]];
      ++counts[3][pair[3]];
      ++counts[4][pair[4]];
      ++counts[5][pair[5]];
    }
    if (x < width) {
      for (int channel = 0; channel < 3; ++channel) ++counts[channel][row[3 * x + channel]];
    }
    // A row holds far fewer than 2³² pixels, but a band of rows may not.
    if ((y - firstRow) % 1024 == 1023 || y + 1 == endRow) {
      for (int channel = 0; channel < 3; ++channel) {
        for (std::size_t value = 0; value < kChannelValueCount; ++value) {
          counts_[channel][value] += counts[channel][value] + counts[channel + 3][value];
        }
      }
      counts = {};
    }
  }
}

void ChannelHistograms::include(const ChannelHistograms& other) {
  for (int channel = 0; channel < 3; ++channel) {
    for (std::size_t value = 0; value < kChannelValueCount; ++value)
      counts_[channel][value] += other.counts_[channel][value];
  }
  pixels_ += other.pixels_;
}

std::int32_t ChannelHistograms::valueAtRank(int channel, std::int64_t rank) const {
  std::int64_t below = 0;
  for (std::size_t value = 0; value < kChannelValueCount; ++value) {
    below += counts_[channel][value];
    if (below > rank) return static_cast<std::int32_t>(value);
  }
  return kChannelMaximum;
}

std::array<std::int32_t, 3> ChannelHistograms::white(ClipShare clip) const {
  std::array<std::int32_t, 3> white{0, 0, 0};
  if (pixels_ == 0) return white;
  for (int channel = 0; channel < 3; ++channel)
    white[channel] = valueAtRank(channel, pixels_ - 1 - clip.of(pixels_));
  return white;
}

std::array<std::int32_t, 3> ChannelHistograms::black(ClipShare clip) const {
  std::array<std::int32_t, 3> black{kChannelMaximum, kChannelMaximum, kChannelMaximum};
  if (pixels_ == 0) return black;
  for (int channel = 0; channel < 3; ++channel)
    black[channel] = valueAtRank(channel, clip.of(pixels_));
  return black;
}

}  // namespace unveil
