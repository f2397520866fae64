#include "tone_curve.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "channel_range.h"
#include "power.h"

namespace unveil {

namespace {

// Extended constants nearest to the decimals of the sRGB definition.
constexpr Extended kDecodingThreshold = 0.04045L;
constexpr Extended kOffset = 0.055L;
constexpr Extended kScale = 1.055L;
// N × 12.92 as one literal for each depth, never a product computed at run
// time: the linear segment divides the integer v by it, and 3294.6 is what
// the 8-bit arithmetic has always divided by.
constexpr Extended kLinearSegmentDivisor8 = 3294.6L;     // 255 × 12.92
constexpr Extended kLinearSegmentDivisor16 = 846712.2L;  // 65535 × 12.92
constexpr Extended kEncodingThreshold = 0.0031308L;
constexpr Extended kLinearSegmentSlope = 12.92L;
constexpr Extended kDecodingExponent = 2.4L;
// The extended value nearest to 5/12, not 1 ÷ 2.4 computed at run time.
constexpr Extended kEncodingExponent = 0.416666666666666666666666666666666667L;

void requireKnownDepth(std::int32_t channelMaximum) {
  if (channelMaximum != kChannelMaximum && channelMaximum != kDeepChannelMaximum) {
    throw std::invalid_argument("a tone curve's channel maximum is 255 or 65535");
  }
}

}  // namespace

StoredDouble SrgbCurve::toLinear(std::int32_t value) const {
  const Extended x = Extended(value) / channelMaximum;
  // x ≤ 0.04045: v ÷ (N × 12.92) (the integer v, not x ÷ 12.92)
  if (x <= kDecodingThreshold) {
    return Extended(value) /
           (channelMaximum == kChannelMaximum ? kLinearSegmentDivisor8 : kLinearSegmentDivisor16);
  }
  // ((x + 0.055) ÷ 1.055)^2.4
  return Power((x + kOffset) / kScale, kDecodingExponent);
}

std::int64_t SrgbCurve::toValue(StoredDouble linear) const {
  // L ≤ 0.0031308: (12.92 × L) × N
  if (linear <= kEncodingThreshold) return Round((kLinearSegmentSlope * linear) * channelMaximum);
  // ((L^(1/2.4) × 1.055) − 0.055) × N
  return Round(((Power(linear, kEncodingExponent) * kScale) - kOffset) * channelMaximum);
}

StoredDouble MeasuredCurve::toLinear(std::int32_t value) const {
  // (v ÷ N)^gamma × M
  return Power(Extended(value) / channelMaximum, gamma) * maximum;
}

std::int64_t MeasuredCurve::toValue(StoredDouble linear) const {
  // (L ÷ M)^(1 ÷ gamma) × N: L ÷ M first, then the reciprocal.
  const Extended relative = linear / maximum;
  const Extended reciprocalGamma = Extended(1) / gamma;
  return Round(Power(relative, reciprocalGamma) * channelMaximum);
}

ToneCurve ToneCurve::atChannelMaximum(std::int32_t channelMaximum) const {
  requireKnownDepth(channelMaximum);
  return std::visit(
      [channelMaximum](auto curve) {
        curve.channelMaximum = channelMaximum;
        return ToneCurve(curve);
      },
      curve_);
}

struct SampledCurve::Samples {
  std::vector<double> values;
  // The steps that rise first and last, for values beyond the ends.
  std::size_t firstRising = 0;
  std::size_t lastRising = 0;

  std::size_t steps() const { return values.size() - 1; }
};

SampledCurve::SampledCurve(std::vector<double> samples) {
  if (samples.size() < 2 || !std::is_sorted(samples.begin(), samples.end()) ||
      !(samples.front() < samples.back())) {
    throw std::invalid_argument("a sampled tone curve needs rising samples");
  }
  auto data = std::make_shared<Samples>();
  data->values = std::move(samples);
  const std::vector<double>& values = data->values;
  while (values[data->firstRising] == values[data->firstRising + 1]) ++data->firstRising;
  data->lastRising = values.size() - 2;
  while (values[data->lastRising] == values[data->lastRising + 1]) --data->lastRising;
  samples_ = std::move(data);
}

StoredDouble SampledCurve::toLinear(std::int32_t value) const {
  const std::vector<double>& s = samples_->values;
  const auto steps = static_cast<std::int64_t>(samples_->steps());
  // p = v × n ÷ N, kept as the whole step i and the remainder over N.
  const std::int64_t scaled = std::int64_t{value} * steps;
  const std::int64_t step = std::clamp<std::int64_t>(scaled / channelMaximum, 0, steps - 1);
  const std::int64_t remainder = scaled - step * channelMaximum;
  const auto i = static_cast<std::size_t>(step);
  // s[i] + (s[i+1] − s[i]) × (p − i)
  if (remainder == 0) return s[i];
  return Extended(s[i]) + (Extended(s[i + 1]) - s[i]) * (Extended(remainder) / channelMaximum);
}

std::int64_t SampledCurve::toValue(StoredDouble linear) const {
  const std::vector<double>& s = samples_->values;
  // The first sample at or above L; the step below it rises unless L is a
  // sample itself.
  const auto above = std::lower_bound(s.begin(), s.end(), linear.value());
  std::size_t i = 0;
  if (above == s.begin()) {
    if (*above == linear.value()) return 0;
    i = samples_->firstRising;
  } else if (above == s.end()) {
    i = samples_->lastRising;
  } else if (*above == linear.value()) {
    // (i × N ÷ n) at a sample
    return Round(Extended(static_cast<std::int64_t>(above - s.begin())) * channelMaximum /
                 static_cast<std::int64_t>(samples_->steps()));
  } else {
    i = static_cast<std::size_t>(above - s.begin()) - 1;
  }
  // (i + (L − s[i]) ÷ (s[i+1] − s[i])) × N ÷ n
  const Extended position =
      Extended(static_cast<std::int64_t>(i)) + (linear - s[i]) / (Extended(s[i + 1]) - s[i]);
  return Round(position * channelMaximum / static_cast<std::int64_t>(samples_->steps()));
}

}  // namespace unveil
