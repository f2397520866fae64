#include "point_finder.h"

#include <emmintrin.h>

#include <algorithm>
#include <vector>

#include "row_bands.h"

namespace unveil {

void ChannelExtremes::include(const Channels& color) {
  const std::int32_t values[3] = {color.R, color.G, color.B};
  for (int channel = 0; channel < 3; ++channel) {
    white_[channel] = std::max(white_[channel], values[channel]);
    black_[channel] = std::min(black_[channel], values[channel]);
  }
}

void ChannelExtremes::include(const ChannelExtremes& other) {
  for (int channel = 0; channel < 3; ++channel) {
    white_[channel] = std::max(white_[channel], other.white_[channel]);
    black_[channel] = std::min(black_[channel], other.black_[channel]);
  }
}

void ChannelExtremes::include(const BandView& rows) {
  const BandLayout& layout = rows.layout;
  const std::int32_t width = rows.width;
  if (!layout.palette.empty()) {
    // Which palette entries occur, then their colours.
    std::array<bool, 256> used{};
    for (std::int32_t y = 0; y < rows.height; ++y) {
      const std::uint8_t* row = rows.row(y);
      for (std::int32_t x = 0; x < width; ++x) used[row[x]] = true;
    }
    const std::array<std::uint8_t, 256> greys = greysOf(layout.palette);
    for (std::size_t index = 0; index < layout.palette.size(); ++index) {
      if (used[index]) include(Channels{greys[index], greys[index], greys[index]});
    }
    return;
  }
  if (layout.bits == 16) return includeSamples<std::uint16_t>(rows);
  if (layout.grey() || layout.alpha) return includeSamples<std::uint8_t>(rows);
  // 8-bit R, G, B, the window's pictures: running extremes over blocks of
  // 48 bytes (16 whole pixels, three SSE2 registers), so that byte k of a
  // block is always channel k mod 3; folded into the three channels at the
  // end.
  constexpr std::size_t kBlock = 48;
  __m128i high[3] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
  __m128i low[3] = {_mm_set1_epi8(-1), _mm_set1_epi8(-1), _mm_set1_epi8(-1)};
  alignas(16) std::array<std::uint8_t, kBlock> tailHigh;
  alignas(16) std::array<std::uint8_t, kBlock> tailLow;
  tailHigh.fill(0);
  tailLow.fill(255);
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  for (std::int32_t y = 0; y < rows.height; ++y) {
    const std::uint8_t* row = rows.row(y);
    std::size_t offset = 0;
    for (; offset + kBlock <= rowBytes; offset += kBlock) {
      for (int part = 0; part < 3; ++part) {
        const __m128i bytes =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset + 16 * part));
        high[part] = _mm_max_epu8(high[part], bytes);
        low[part] = _mm_min_epu8(low[part], bytes);
      }
    }
    for (std::size_t k = 0; offset + k < rowBytes; ++k) {
      tailHigh[k] = std::max(tailHigh[k], row[offset + k]);
      tailLow[k] = std::min(tailLow[k], row[offset + k]);
    }
  }
  alignas(16) std::array<std::uint8_t, kBlock> blockHigh;
  alignas(16) std::array<std::uint8_t, kBlock> blockLow;
  for (int part = 0; part < 3; ++part) {
    _mm_store_si128(reinterpret_cast<__m128i*>(blockHigh.data() + 16 * part), high[part]);
    _mm_store_si128(reinterpret_cast<__m128i*>(blockLow.data() + 16 * part), low[part]);
  }
  for (std::size_t k = 0; k < kBlock; ++k) {
    const std::size_t channel = k % 3;
    white_[channel] = std::max<std::int32_t>({white_[channel], blockHigh[k], tailHigh[k]});
    black_[channel] = std::min<std::int32_t>({black_[channel], blockLow[k], tailLow[k]});
  }
}

template <typename Sample>
void ChannelExtremes::includeSamples(const BandView& rows) {
  const BandLayout& layout = rows.layout;
  const std::size_t stride = layout.samplesPerPixel();
  const std::size_t channels = static_cast<std::size_t>(layout.colourChannels);
  for (std::int32_t y = 0; y < rows.height; ++y) {
    const auto* row = reinterpret_cast<const Sample*>(rows.row(y));
    for (std::size_t x = 0; x < static_cast<std::size_t>(rows.width); ++x) {
      for (std::size_t channel = 0; channel < channels; ++channel) {
        const std::int32_t value = row[x * stride + channel];
        white_[channel] = std::max(white_[channel], value);
        black_[channel] = std::min(black_[channel], value);
      }
    }
  }
  if (channels == 1) {
    white_[1] = white_[2] = white_[0];
    black_[1] = black_[2] = black_[0];
  }
}

namespace {

// The measure of every band of rows, on several threads when it is large,
// put together.
PointMeasure measureInBands(const Picture& picture, const PointMeasure& empty) {
  std::vector<PointMeasure> bands(static_cast<std::size_t>(maximumRowBands()), empty);
  const int used = forRowBands(
      picture.height(), std::int64_t{picture.width()} * picture.height(),
      [&](std::int32_t firstRow, std::int32_t endRow, int band) {
        bands[static_cast<std::size_t>(band)].include(
            BandView{picture.layout(), picture.row(firstRow), picture.width(), endRow - firstRow});
      });
  PointMeasure whole = empty;
  for (int band = 0; band < used; ++band) whole.include(bands[static_cast<std::size_t>(band)]);
  return whole;
}

}  // namespace

PointMeasure::PointMeasure(ClipShare clip, std::int32_t channelMaximum) : clip_(clip) {
  if (clip.none()) {
    extremes_.emplace(channelMaximum);
  } else {
    histograms_.emplace(channelMaximum);
  }
}

void PointMeasure::include(const BandView& rows) {
  if (extremes_) extremes_->include(rows);
  if (histograms_) histograms_->include(rows);
}

void PointMeasure::include(const PointMeasure& other) {
  if (extremes_) extremes_->include(*other.extremes_);
  if (histograms_) histograms_->include(*other.histograms_);
}

FoundPoints PointMeasure::points() const {
  if (extremes_) return {extremes_->white(), extremes_->black()};
  return {histograms_->white(clip_), histograms_->black(clip_)};
}

FoundPoints findPoints(const Picture& picture, ClipShare clip) {
  return measureInBands(picture, PointMeasure(clip)).points();
}

}  // namespace unveil
