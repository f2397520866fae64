#include "channel_histograms.h"

#include <algorithm>
#include <stdexcept>

namespace unveil {

std::optional<ClipShare> parseClipShare(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 2 || decimals.size() > 4 || !digitsOnly(whole) ||
      !digitsOnly(decimals) || (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  std::int64_t perMillion = 0;
  for (char digit : whole) perMillion = perMillion * 10 + (digit - '0');
  perMillion *= 10'000;
  std::int64_t scale = 1'000;
  for (char digit : decimals) {
    perMillion += (digit - '0') * scale;
    scale /= 10;
  }
  if (perMillion >= ClipShare::kWhole / 2) return std::nullopt;
  return ClipShare{perMillion};
}
namespace {

// Every colour sample of the rows counted, at any depth; a grey in all
// three channels.
template <typename Sample>
void countSamples(const BandView& rows, std::array<std::vector<std::int64_t>, 3>& counts) {
  const BandLayout& layout = rows.layout;
  const std::size_t stride = layout.samplesPerPixel();
  const std::size_t width = static_cast<std::size_t>(rows.width);
  const std::size_t green = layout.grey() ? 0 : 1;
  const std::size_t blue = layout.grey() ? 0 : 2;
  for (std::int32_t y = 0; y < rows.height; ++y) {
    const auto* row = reinterpret_cast<const Sample*>(rows.row(y));
    for (std::size_t x = 0; x < width; ++x) {
      const Sample* pixel = row + x * stride;
      ++counts[0][pixel[0]];
      ++counts[1][pixel[green]];
      ++counts[2][pixel[blue]];
    }
  }
}

}  // namespace

ChannelHistograms::ChannelHistograms(std::int32_t channelMaximum)
    : channelMaximum_(channelMaximum) {
  for (auto& counts : counts_) counts.assign(static_cast<std::size_t>(channelMaximum) + 1, 0);
}

void ChannelHistograms::include(const BandView& rows) {
  const BandLayout& layout = rows.layout;
  if (layout.maximum() != channelMaximum_)
    throw std::invalid_argument("rows of another depth than the histograms'");
  if (rows.height <= 0 || rows.width <= 0) return;
  pixels_ += std::int64_t{rows.width} * rows.height;
  if (!layout.palette.empty()) {
    std::array<std::int64_t, 256> uses{};
    for (std::int32_t y = 0; y < rows.height; ++y) {
      const std::uint8_t* row = rows.row(y);
      for (std::int32_t x = 0; x < rows.width; ++x) ++uses[row[x]];
    }
    const std::array<std::uint8_t, 256> greys = greysOf(layout.palette);
    for (std::size_t index = 0; index < layout.palette.size(); ++index) {
      for (auto& counts : counts_) counts[greys[index]] += uses[index];
    }
    return;
  }
  if (layout.bits == 16) return countSamples<std::uint16_t>(rows, counts_);
  if (layout.grey() || layout.alpha) return countSamples<std::uint8_t>(rows, counts_);
  // 8-bit R, G, B, the common case: two counters per channel, taken
  // alternately, so that neighbouring equal values do not wait on one
  // another's increments.
  std::array<std::array<std::uint32_t, kChannelValueCount>, 6> counts{};
  const std::int32_t width = rows.width;
  for (std::int32_t y = 0; y < rows.height; ++y) {
    const std::uint8_t* row = rows.row(y);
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
    if (y % 1024 == 1023 || y + 1 == rows.height) {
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
  if (other.channelMaximum_ != channelMaximum_)
    throw std::invalid_argument("histograms of another depth");
  for (int channel = 0; channel < 3; ++channel) {
    for (std::size_t value = 0; value < counts_[channel].size(); ++value)
      counts_[channel][value] += other.counts_[channel][value];
  }
  pixels_ += other.pixels_;
}

std::int32_t ChannelHistograms::valueAtRank(int channel, std::int64_t rank) const {
  std::int64_t below = 0;
  for (std::size_t value = 0; value < counts_[channel].size(); ++value) {
    below += counts_[channel][value];
    if (below > rank) return static_cast<std::int32_t>(value);
  }
  return channelMaximum_;
}

std::array<std::int32_t, 3> ChannelHistograms::white(ClipShare clip) const {
  std::array<std::int32_t, 3> white{0, 0, 0};
  if (pixels_ == 0) return white;
  for (int channel = 0; channel < 3; ++channel)
    white[channel] = valueAtRank(channel, pixels_ - 1 - clip.of(pixels_));
  return white;
}

std::array<std::int32_t, 3> ChannelHistograms::black(ClipShare clip) const {
  std::array<std::int32_t, 3> black{channelMaximum_, channelMaximum_, channelMaximum_};
  if (pixels_ == 0) return black;
  for (int channel = 0; channel < 3; ++channel)
    black[channel] = valueAtRank(channel, clip.of(pixels_));
  return black;
}

}  // namespace unveil
