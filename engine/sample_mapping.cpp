/*
 * Applies presses to interleaved samples in two ways. The mapping folds presses into tables
 * indexed by sample value and refuses a press whose tables hold a failure. The whole-picture
 * function accepts such tables, searches for a pixel that really uses a failing value, and writes
 * only when there is none. Both reduce a grey pixel's three results to one sample by the same
 * rounding, so they agree on a press that both can make.
 */
#include "sample_mapping.h"

#include <algorithm>
#include <stdexcept>

namespace unveil {

namespace {

// The grey nearest the mean of three results: (R + G + B) ÷ 3 rounded,
// which never falls halfway between two greys.
std::uint16_t greyOf(const Channels& result) {
  // Adding 1 before the truncating division rounds to the nearest: a sum of 4 gives 5 / 3 = 1, a
  // sum of 5 gives 6 / 3 = 2.
  return static_cast<std::uint16_t>((result.R + result.G + result.B + 1) / 3);
}

Channels colourAt(const std::uint16_t* pixel, int colourChannels) {
  if (colourChannels == 1) return {pixel[0], pixel[0], pixel[0]};
  return {pixel[0], pixel[1], pixel[2]};
}

}  // namespace

SampleMapping::SampleMapping(std::int32_t channelMaximum, int colourChannels,
                             std::size_t samplesPerPixel)
    : colourChannels_(colourChannels), samplesPerPixel_(samplesPerPixel) {
  if (colourChannels != 1 && colourChannels != 3)
    throw std::invalid_argument("samples hold 1 or 3 colour channels");
  std::vector<std::uint16_t> identity(static_cast<std::size_t>(channelMaximum) + 1);
  for (std::size_t value = 0; value < identity.size(); ++value)
    identity[value] = static_cast<std::uint16_t>(value);
  lookup_.assign(static_cast<std::size_t>(colourChannels), identity);
}

bool SampleMapping::thenPress(const ChannelTables& tables) {
  // The table length, channel maximum + 1, is the mapping's only record of its depth.
  if (tables.channelMaximum + 1 != static_cast<std::int32_t>(lookup_[0].size()))
    throw std::invalid_argument("tables of another depth than the mapping's");
  if (tables.anyFails()) return false;
  if (colourChannels_ == 1) {
    // Each press starts from the rounded grey the previous one left, so the mean is rounded once
    // per press, not once at the end.
    for (auto& value : lookup_[0]) value = greyOf(tables.resultOf({value, value, value}));
    return true;
  }
  for (int channel = 0; channel < 3; ++channel) {
    for (auto& value : lookup_[channel]) value = tables.channels[channel].result[value];
  }
  return true;
}

// Samples index the lookup directly, so none may exceed the channel maximum the mapping was built
// with.
void SampleMapping::mapSamples(std::uint16_t* samples, std::size_t pixels) const {
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    std::uint16_t* at = samples + pixel * samplesPerPixel_;
    for (int channel = 0; channel < colourChannels_; ++channel)
      at[channel] = lookup_[channel][at[channel]];
  }
}

std::exception_ptr pressSamplesWhole(std::uint16_t* samples, std::int32_t width,
                                     std::int32_t height, int colourChannels,
                                     std::size_t samplesPerPixel, const ChannelTables& tables) {
  const std::size_t rowSamples = static_cast<std::size_t>(width) * samplesPerPixel;
  const auto at = [&](std::int32_t x, std::int32_t y) {
    return samples + static_cast<std::size_t>(y) * rowSamples +
           static_cast<std::size_t>(x) * samplesPerPixel;
  };
  if (tables.anyFails()) {
    // The first failing pixel: the smallest column holding one, and in it
    // the smallest row. Nothing is written before it is known, since a
    // failing press leaves no picture to write.
    std::vector<std::int32_t> firstFailingRow(static_cast<std::size_t>(width), height);
    // Rows are scanned in memory order although columns rank first; height marks a column with no
    // failure yet. With failures at (5, 0) and (2, 7), column 2 comes first and (2, 7) is
    // reported.
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        if (firstFailingRow[x] == height && tables.fails(colourAt(at(x, y), colourChannels)))
          firstFailingRow[x] = y;
      }
    }
    const auto found = std::find_if(firstFailingRow.begin(), firstFailingRow.end(),
                                    [height](std::int32_t row) { return row < height; });
    if (found != firstFailingRow.end()) {
      const auto column = static_cast<std::int32_t>(found - firstFailingRow.begin());
      return tables.failureOf(colourAt(at(column, *found), colourChannels));
    }
  }
  // Also reached when some table values fail but no pixel uses them.
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint16_t* pixel = at(x, y);
      const Channels result = tables.resultOf(colourAt(pixel, colourChannels));
      if (colourChannels == 1) {
        pixel[0] = greyOf(result);
      } else {
        pixel[0] = static_cast<std::uint16_t>(result.R);
        pixel[1] = static_cast<std::uint16_t>(result.G);
        pixel[2] = static_cast<std::uint16_t>(result.B);
      }
    }
  }
  return nullptr;
}

}  // namespace unveil
