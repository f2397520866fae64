/*
 * Counts how often each sample value occurs per channel and reads white and black points from the
 * counts, passing over a given share of the pixels at the end concerned. Rows may go in through
 * include in any order, and adding histograms of the same depth together gives the same counts as
 * including all their rows in one. white and black turn a ClipShare into a rank, which valueAtRank
 * finds by summing counts from 0 up.
 */
#include "channel_histograms.h"

#include <algorithm>
#include <stdexcept>

#include "sample_walk.h"

namespace unveil {

std::optional<ClipShare> parseClipShare(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  const auto digitsOnly = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // One or two digits, then optionally a point and one to four decimals: "5" and "0.25" pass,
  // while ".5", "5." and "-1" do not.
  if (whole.empty() || whole.size() > 2 || decimals.size() > 4 || !digitsOnly(whole) ||
      !digitsOnly(decimals) || (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  std::int64_t perMillion = 0;
  for (char digit : whole) perMillion = perMillion * 10 + (digit - '0');
  perMillion *= 10'000;
  // One percent is 10,000 per million, so the first decimal is worth 1,000 and the fourth 1:
  // "1.25" gives 10,000 + 2,000 + 500 = 12,500.
  std::int64_t scale = 1'000;
  for (char digit : decimals) {
    perMillion += (digit - '0') * scale;
    scale /= 10;
  }
  // At half or more, the shares taken from both ends would leave nothing between them.
  if (perMillion >= ClipShare::kWhole / 2) return std::nullopt;
  return ClipShare{perMillion};
}

namespace {

using Counts = std::array<std::vector<std::int64_t>, 3>;

// Every colour sample of the rows counted, a grey in all three channels.
// 8-bit samples go into two sets of 32-bit counters, taken by alternate
// pixels so that neighbouring equal values do not wait on one another's
// increments, a grey counted once and added to all three channels with the
// sets; 16-bit samples, whose counters would not stay in the caches, go
// straight into the counts.
template <typename Rows>
void countSamples(const Rows& rows, Counts& counts) {
  using Form = typename Rows::Form;
  constexpr int kChannels = Form::kColourChannels;
  if constexpr (sizeof(typename Form::Sample) == 2) {
    for (const SampleRun<Form> run : rows) {
      for (std::size_t x = 0; x < run.pixels; ++x) {
        for (int channel = 0; channel < 3; ++channel) ++counts[channel][run.value(x, channel)];
      }
    }
  } else {
    // The first kChannels sets count the even columns, the others the odd ones.
    std::array<std::array<std::uint32_t, kChannelValueCount>, 2 * kChannels> sets{};
    for (const SampleRun<Form> run : rows) {
      std::size_t x = 0;
      for (; x + 1 < run.pixels; x += 2) {
        for (int channel = 0; channel < kChannels; ++channel) {
          ++sets[channel][run.value(x, channel)];
          ++sets[kChannels + channel][run.value(x + 1, channel)];
        }
      }
      if (x < run.pixels) {
        for (int channel = 0; channel < kChannels; ++channel)
          ++sets[channel][run.value(x, channel)];
      }
      // A row holds far fewer than 2³² pixels, but a band of rows may not.
      if (run.y % 1024 == 1023 || run.y + 1 == rows.height()) {
        // The last row empties the sets too, or the counts gathered since the previous emptying
        // would be lost.
        for (int channel = 0; channel < 3; ++channel) {
          const int set = Form::kGrey ? 0 : channel;
          for (std::size_t value = 0; value < kChannelValueCount; ++value)
            counts[channel][value] += sets[set][value] + sets[kChannels + set][value];
        }
        sets = {};
      }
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
  // Samples index the counts directly, so deeper rows would run past their end.
  if (layout.maximum() != channelMaximum_)
    throw std::invalid_argument("rows of another depth than the histograms'");
  if (rows.height <= 0 || rows.width <= 0) return;
  pixels_ += std::int64_t{rows.width} * rows.height;
  walkSamples(rows, [this](const auto& band) { countSamples(band, counts_); });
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

// Ranks count from 0 in ascending order: with three samples at 0 and two at 5, rank 2 gives 0 and
// rank 3 gives 5. A rank past the last sample gives the maximum.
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
  // With 1000 pixels and 10 to pass over, the rank is 989, leaving ten samples above it. Each
  // channel is ranked alone, so the white may be a colour that no pixel has.
  for (int channel = 0; channel < 3; ++channel)
    white[channel] = valueAtRank(channel, pixels_ - 1 - clip.of(pixels_));
  return white;
}

std::array<std::int32_t, 3> ChannelHistograms::black(ClipShare clip) const {
  std::array<std::int32_t, 3> black{channelMaximum_, channelMaximum_, channelMaximum_};
  // With nothing counted, black is the maximum and white is 0, so black lies above white.
  if (pixels_ == 0) return black;
  for (int channel = 0; channel < 3; ++channel)
    black[channel] = valueAtRank(channel, clip.of(pixels_));
  return black;
}

}  // namespace unveil
