/*
 * Turns a finder's request into a rule, words that rule for reports and measures bands of rows by
 * it. A rule with blocks set is measured by BlockPoints, and one without by PointMeasure with its
 * clip share.
 */
#include "point_rule.h"

namespace unveil {

namespace {

// A lossless file's points are its pixels' extremes over the blocks this
// many pixels square that hold no clipped pixel: the block leaves out the
// edge of a clipped light with it.
constexpr std::int32_t kLosslessBlock = 4;

}  // namespace

PointRule automaticPointRule(std::int32_t lossyBlockSize) {
  PointRule rule;
  if (lossyBlockSize > 1) {
    // A codec block size of 8 gives sides of 4 for white and 16 for black.
    rule.blocks =
        BlockRule{lossyBlockSize / 2, lossyBlockSize * 2, true, ClippedBlocks::AnyChannel};
  } else {
    rule.blocks = BlockRule{kLosslessBlock, kLosslessBlock, false, ClippedBlocks::EveryChannel};
  }
  return rule;
}

PointRule pointRuleOf(const FinderMeasure& measure, std::int32_t lossyBlockSize) {
  // The automatic choice wins over a clip share, which is then ignored.
  if (measure.automatic) return automaticPointRule(lossyBlockSize);
  PointRule rule;
  rule.clip = measure.clip;
  return rule;
}

std::string measuredFrom(const PointRule& rule) {
  if (!rule.blocks) return "pixels";
  const BlockRule& blocks = *rule.blocks;
  const auto square = [](std::int32_t side) {
    return std::to_string(side) + "x" + std::to_string(side);
  };
  // The automatic rule for size 8 reads "unclipped 4x4 (white) and 16x16 (black) block means", the
  // lossless one "pixels of unclipped 4x4 blocks".
  const std::string unclipped = blocks.leftOut == ClippedBlocks::Kept ? "" : "unclipped ";
  if (!blocks.means) return "pixels of " + unclipped + square(blocks.whiteSide) + " blocks";
  std::string sides = square(blocks.whiteSide);
  if (blocks.blackSide != blocks.whiteSide)
    sides += " (white) and " + square(blocks.blackSide) + " (black)";
  return unclipped + sides + " block means";
}

namespace {

std::variant<PointMeasure, BlockPoints> measureOf(const PointRule& rule,
                                                  std::int32_t channelMaximum) {
  if (rule.blocks) return BlockPoints(*rule.blocks, channelMaximum);
  return PointMeasure(rule.clip, channelMaximum);
}

}  // namespace

RuleMeasure::RuleMeasure(const PointRule& rule, std::int32_t channelMaximum)
    : measure_(measureOf(rule, channelMaximum)) {}

// The alternative held was fixed at construction; this generic call compiles only while both types
// accept a BandView.
void RuleMeasure::include(const BandView& rows) {
  std::visit([&](auto& measure) { measure.include(rows); }, measure_);
}

// std::visit needs one return type, so both measures must give the same type from points().
FoundPoints RuleMeasure::points() const {
  return std::visit([](const auto& measure) { return measure.points(); }, measure_);
}

}  // namespace unveil
