#pragma once

// How a finder measures a picture's white and black points: the plain
// extremes, the extremes with a share of each channel's brightest and
// darkest values left out, or the automatic rule. The window's finders,
// unveil-cli's --clip and a recipe's find steps all choose their measure
// here, so that "auto" means one thing wherever it is asked for.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "band_layout.h"
#include "block_points.h"
#include "channel_histograms.h"
#include "point_finder.h"

namespace unveil {

// What a finder is asked for: a share of each channel's brightest and
// darkest values left out (none: the plain extremes), or the automatic
// rule, chosen by the picture's codec.
struct FinderMeasure {
  ClipShare clip;
  bool automatic = false;
};

struct PointRule {
  // Of single pixels: the share of each channel's brightest and darkest
  // values left out.
  ClipShare clip;
  // Set: the points of the picture's blocks (block_points.h) instead of
  // single pixels, clip unused.
  std::optional<BlockRule> blocks;
};

// The automatic rule for a picture whose codec stores it in lossy blocks of
// that size (1 for a lossless codec); docs/quality.md has the measurements
// that chose it.
//
// A lossy picture's white is the largest mean of the blocks half the codec's
// side, its black the smallest mean of blocks twice its side: single pixels
// ring past the scene's white and black beside every hard edge, the block
// means do not, and the inversion stretches the shadows most, so the black
// is measured on the larger, steadier blocks. Blocks holding a sample at 0 or
// at the maximum in any channel are left out: the codec spreads a clipped
// speck's colour over its neighbours, so that it is clipped in some channels
// only.
//
// A lossless picture's points are its pixels' extremes, exact where the
// scene holds a white and a black, over the small blocks that hold no pixel
// at 0 or at the maximum in every channel: a clipped light, glint or dead
// pixel is stored as the camera clipped it, where a coloured veil's own white
// or black reaches an end in one channel at most (a filter's black, 0 in
// every channel, takes no part in its inversion).
//
// Where every block of a side is left out, that side is measured over all of
// them.
PointRule automaticPointRule(std::int32_t lossyBlockSize);

// The rule a finder's measure asks for on such a picture.
PointRule pointRuleOf(const FinderMeasure& measure, std::int32_t lossyBlockSize);

// What the rule measures, for reports: "pixels", "8x8 block means" or the
// automatic rule's blocks.
std::string measuredFrom(const PointRule& rule);

// A rule's measure, fed the picture's rows in order, a band at a time, at
// the picture's depth.
class RuleMeasure {
 public:
  RuleMeasure(const PointRule& rule, std::int32_t channelMaximum);

  void include(const BandView& rows);
  FoundPoints points() const;

 private:
  std::variant<PointMeasure, BlockPoints> measure_;
};

}  // namespace unveil
