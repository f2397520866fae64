#pragma once

// How a finder measures a picture's white and black points: the plain
// extremes, the extremes with a share of each channel's brightest and
// darkest values left out, or the automatic rule. The window's finders,
// unveil-cli's --clip and a recipe's find steps all choose their measure
// here, so that "auto" means one thing wherever it is asked for.

#include <cstdint>
#include <string>
#include <variant>

#include "band_layout.h"
#include "block_mean_extremes.h"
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
  // Above 1: the extremes of the means of blocks this many pixels square
  // (block_mean_extremes.h) instead of single pixels, clip unused.
  std::int32_t meanBlockSize = 1;
};

// The automatic rule for a picture whose codec stores it in lossy blocks of
// that size (1 for a lossless codec): the block means, whose extremes are
// the scene's where single pixels overshoot it at every hard edge; else the
// pixels' own extremes, exactly.
PointRule automaticPointRule(std::int32_t lossyBlockSize);

// The rule a finder's measure asks for on such a picture.
PointRule pointRuleOf(const FinderMeasure& measure, std::int32_t lossyBlockSize);

// What the rule measures, for reports: "pixels" or "8x8 block means".
std::string measuredFrom(const PointRule& rule);

// A rule's measure, fed the picture's rows in order, a band at a time, at
// the picture's depth.
class RuleMeasure {
 public:
  RuleMeasure(const PointRule& rule, std::int32_t channelMaximum);

  void include(const BandView& rows);
  FoundPoints points() const;

 private:
  std::variant<PointMeasure, BlockMeanExtremes> measure_;
};

}  // namespace unveil
