#pragma once

// Doubts about a press's estimate that do not stop it: facts a report or
// the window's note states, so that a result that is likely wrong (a recipe
// replayed on a photograph it does not fit, points that a few clipped
// pixels decided) is not passed over in silence.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace unveil {

enum class DoubtKind {
  // Transparency 100 % or more: nothing is removed (removesNothing).
  NothingRemoved,
  // Transparency 95 % or more, below 100: almost nothing is removed.
  AlmostNothingRemoved,
  // In some channel the white point is not above the black point.
  WhiteNotAboveBlack,
  // A point measured in the picture (not typed) lies at the end of a
  // channel's range, where a few clipped pixels decide it.
  PointAtChannelEnd,
};

struct EstimateDoubt {
  DoubtKind kind;
  std::string text;
  // The channels the doubt names: where the white point is not above the
  // black one, or where the white (black) point lies at the range's end.
  std::array<bool, 3> whiteChannels{};
  std::array<bool, 3> blackChannels{};
};

// What a press used and estimated, at channel values 0 … channelMaximum.
struct PressFacts {
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
  bool whiteMeasured = false;
  bool blackMeasured = false;
  std::int64_t transparency = 0;
  std::int32_t channelMaximum = 255;
};

// "200,190,180": three channel values as the reports and notes write a point.
std::string listedValues(const std::array<std::int32_t, 3>& values);

// The doubts that apply, in the order of DoubtKind.
std::vector<EstimateDoubt> estimateDoubts(const PressFacts& press);

// The transparency from which a press removes almost nothing.
inline constexpr std::int64_t kAlmostNothingRemoved = 95;

}  // namespace unveil
