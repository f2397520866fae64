#pragma once

// Tone curves: between a channel value (0 … N, N the channel maximum of the
// picture's depth, see channel_range.h) and linear light.
//
// SrgbCurve is the sRGB transfer curve, the same for the three channels, on a
// relative scale where the largest value is linear 1. MeasuredCurve is a
// display's measured curve for one channel: value v gives (v ÷ N)^gamma ×
// M, where M is the luminance that the largest value produces, so linear
// values are in the units of M. Every curve states its maximum luminance (1
// for sRGB), so that the inversions write each formula once: multiplying or
// dividing by exactly 1 changes no extended value. SampledCurve is a curve
// given by its values, a colour profile's tone curve as the program that
// read the profile sampled it, on the same relative scale as sRGB.
//
// toLinear gives a stored double; toValue reads a stored double and gives
// the rounded (ties to even) but unclamped channel value as a 64-bit integer.
// Everything in between is extended precision (see extended.h); the
// literals are the extended values nearest to the decimals written. Every
// curve starts at the window's 8 bits (N = 255); atChannelMaximum gives the
// same curve for 16-bit values, with every formula unchanged but N.

#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "channel_range.h"
#include "extended.h"

namespace unveil {

struct SrgbCurve {
  // 255 or 65535; no other depth has a linear segment's divisor.
  std::int32_t channelMaximum = kChannelMaximum;

  // x = v ÷ N; x ≤ 0.04045: v ÷ (N × 12.92); else ((x + 0.055) ÷ 1.055)^2.4.
  StoredDouble toLinear(std::int32_t value) const;
  // L ≤ 0.0031308: Round((12.92 × L) × N);
  // else Round(((L^(1/2.4) × 1.055) − 0.055) × N).
  std::int64_t toValue(StoredDouble linear) const;
  StoredDouble maxLuminance() const { return 1.0; }
};

struct MeasuredCurve {
  StoredDouble gamma;
  StoredDouble maximum;
  std::int32_t channelMaximum = kChannelMaximum;

  // Power(v ÷ N, gamma) × maximum.
  StoredDouble toLinear(std::int32_t value) const;
  // Round(Power(L ÷ maximum, 1 ÷ gamma) × N), the reciprocal taken
  // afresh at every call.
  std::int64_t toValue(StoredDouble linear) const;
  StoredDouble maxLuminance() const { return maximum; }
};

// Linear light s[i] at the relative values i ÷ n, i = 0 … n, rising (never
// falling, the last above the first); between samples the curve is the
// straight line through them. Beyond the ends toLinear goes on along the
// end step, toValue along the nearest step that rises.
class SampledCurve {
 public:
  // n + 1 ≥ 2 samples; a curve that does not rise is std::invalid_argument.
  explicit SampledCurve(std::vector<double> samples);

  // p = v × n ÷ N, i = ⌊p⌋: s[i] + (s[i+1] − s[i]) × (p − i).
  StoredDouble toLinear(std::int32_t value) const;
  // The first step [i, i+1] with s[i] ≤ L ≤ s[i+1] and s[i] < s[i+1]
  // (beyond the ends, the nearest rising step):
  // Round((i + (L − s[i]) ÷ (s[i+1] − s[i])) × N ÷ n).
  std::int64_t toValue(StoredDouble linear) const;
  StoredDouble maxLuminance() const { return 1.0; }

  std::int32_t channelMaximum = kChannelMaximum;

 private:
  struct Samples;
  std::shared_ptr<const Samples> samples_;
};

// One channel's curve, of any kind.
class ToneCurve {
 public:
  ToneCurve(SrgbCurve curve) : curve_(curve) {}
  ToneCurve(MeasuredCurve curve) : curve_(curve) {}
  ToneCurve(SampledCurve curve) : curve_(std::move(curve)) {}

  StoredDouble toLinear(std::int32_t value) const {
    return std::visit([value](const auto& curve) { return curve.toLinear(value); }, curve_);
  }
  std::int64_t toValue(StoredDouble linear) const {
    return std::visit([linear](const auto& curve) { return curve.toValue(linear); }, curve_);
  }
  StoredDouble maxLuminance() const {
    return std::visit([](const auto& curve) { return curve.maxLuminance(); }, curve_);
  }
  std::int32_t channelMaximum() const {
    return std::visit([](const auto& curve) { return curve.channelMaximum; }, curve_);
  }
  // The same curve over 0 … channelMaximum (255 or 65535;
  // std::invalid_argument for any other).
  ToneCurve atChannelMaximum(std::int32_t channelMaximum) const;

 private:
  std::variant<SrgbCurve, MeasuredCurve, SampledCurve> curve_;
};

}  // namespace unveil
