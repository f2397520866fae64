#include "point_finder.h"

#include <emmintrin.h>

#include <algorithm>
#include <vector>

#include "row_bands.h"
#include "sample_walk.h"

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

namespace {

// SSE2 lanes of one sample type: 16 bytes, or 8 std::uint16_t, which SSE2
// compares only as signed numbers, so a 16-bit sample is held with its top
// bit flipped, which orders it among the signed lanes as it is among the
// unsigned samples.
template <typename Sample>
struct Lanes;

template <>
struct Lanes<std::uint8_t> {
  static __m128i load(const std::uint8_t* at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  }
  static __m128i max(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
  static __m128i min(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
  static __m128i lowest() { return _mm_setzero_si128(); }
  static __m128i highest() { return _mm_set1_epi8(-1); }
  static void store(__m128i lanes, std::uint8_t* at) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), lanes);
  }
};

template <>
struct Lanes<std::uint16_t> {
  static __m128i topBit() { return _mm_set1_epi16(-32768); }
  static __m128i load(const std::uint16_t* at) {
    return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), topBit());
  }
  static __m128i max(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
  static __m128i min(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
  static __m128i lowest() { return topBit(); }
  static __m128i highest() { return _mm_set1_epi16(32767); }
  static void store(__m128i lanes, std::uint16_t* at) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_xor_si128(lanes, topBit()));
  }
};

// Per colour channel of the rows' form, the largest and the smallest sample.
struct SampleExtremes {
  std::array<std::int32_t, 3> high{0, 0, 0};
  std::array<std::int32_t, 3> low{65535, 65535, 65535};
};

// A palette's greys, read through a table, cannot be compared in vector
// registers: which greys occur is marked instead, each grey once.
template <typename Rows>
SampleExtremes extremesOfIndexed(const Rows& rows) {
  static_assert(Rows::Form::kGrey);
  std::array<bool, 256> occurs{};
  for (const auto run : rows) {
    for (std::size_t x = 0; x < run.pixels; ++x)
      occurs[static_cast<std::size_t>(run.value(x, 0))] = true;
  }
  SampleExtremes found;
  for (std::int32_t grey = 0; grey < 256; ++grey) {
    if (!occurs[static_cast<std::size_t>(grey)]) continue;
    found.high[0] = std::max(found.high[0], grey);
    found.low[0] = std::min(found.low[0], grey);
  }
  return found;
}

// Running extremes over blocks of three SSE2 registers, which hold a whole
// number of pixels of any form (one to four samples), so that sample k of
// a block is always sample k mod the pixel's size; folded into the colour
// channels at the end, alpha left out.
template <typename Rows>
SampleExtremes extremesOf(const Rows& rows) {
  using Form = typename Rows::Form;
  using Sample = typename Form::Sample;
  using SampleLanes = Lanes<Sample>;
  constexpr std::size_t kStride = Form::kSamplesPerPixel;
  constexpr std::size_t kLanes = 16 / sizeof(Sample);
  constexpr std::size_t kBlock = 3 * kLanes;
  static_assert(kBlock % kStride == 0);
  SampleExtremes found;
  const auto include = [&found](std::size_t channel, std::int32_t high, std::int32_t low) {
    if (channel >= static_cast<std::size_t>(Form::kColourChannels)) return;
    found.high[channel] = std::max(found.high[channel], high);
    found.low[channel] = std::min(found.low[channel], low);
  };
  __m128i high[3] = {SampleLanes::lowest(), SampleLanes::lowest(), SampleLanes::lowest()};
  __m128i low[3] = {SampleLanes::highest(), SampleLanes::highest(), SampleLanes::highest()};
  for (const SampleRun<Form> run : rows) {
    const std::size_t samples = run.pixels * kStride;
    std::size_t offset = 0;
    for (; offset + kBlock <= samples; offset += kBlock) {
      for (int part = 0; part < 3; ++part) {
        const __m128i lanes = SampleLanes::load(run.samples + offset + kLanes * part);
        high[part] = SampleLanes::max(high[part], lanes);
        low[part] = SampleLanes::min(low[part], lanes);
      }
    }
    for (std::size_t k = 0; offset + k < samples; ++k) {
      const Sample sample = run.samples[offset + k];
      include(k % kStride, sample, sample);
    }
  }
  alignas(16) std::array<Sample, kBlock> blockHigh;
  alignas(16) std::array<Sample, kBlock> blockLow;
  for (std::size_t part = 0; part < 3; ++part) {
    SampleLanes::store(high[part], blockHigh.data() + kLanes * part);
    SampleLanes::store(low[part], blockLow.data() + kLanes * part);
  }
  for (std::size_t k = 0; k < kBlock; ++k) include(k % kStride, blockHigh[k], blockLow[k]);
  return found;
}

}  // namespace

void ChannelExtremes::include(const BandView& rows) {
  walkSamples(rows, [this](const auto& band) {
    using Form = typename std::decay_t<decltype(band)>::Form;
    SampleExtremes found;
    if constexpr (Form::kIndexed) {
      found = extremesOfIndexed(band);
    } else {
      found = extremesOf(band);
    }
    for (int channel = 0; channel < 3; ++channel) {
      const int source = Form::kGrey ? 0 : channel;
      white_[channel] = std::max(white_[channel], found.high[source]);
      black_[channel] = std::min(black_[channel], found.low[source]);
    }
  });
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
