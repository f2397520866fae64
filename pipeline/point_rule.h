#pragma once

// How the points found in a file are measured, and the rule that chooses
// the measure from the file itself (unveil-cli's --clip auto).

#include <cstdint>
#include <string>

#include "channel_histograms.h"
#include "picture_format.h"

namespace unveil {

struct PointRule {
  // Of single pixels: the share of each channel's brightest and darkest
  // values left out.
  ClipShare clip;
  // Above 1: the extremes of the means of blocks this many pixels square
  // (block_mean_extremes.h) instead of single pixels, clip unused.
  std::int32_t meanBlockSize = 1;
};

// The measure for the reader's file: a lossy block codec's block means,
// whose extremes are the scene's where single pixels overshoot it at every
// hard edge; else the pixels' own extremes, exactly.
PointRule automaticPointRule(const PictureReader& reader);

// What the rule measures, for reports: "pixels" or "8x8 block means".
std::string measuredFrom(const PointRule& rule);

}  // namespace unveil
