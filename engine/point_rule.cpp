#include "point_rule.h"

namespace unveil {

PointRule automaticPointRule(std::int32_t lossyBlockSize) {
  PointRule rule;
  rule.meanBlockSize = lossyBlockSize;
  return rule;
}

PointRule pointRuleOf(const FinderMeasure& measure, std::int32_t lossyBlockSize) {
  if (measure.automatic) return automaticPointRule(lossyBlockSize);
  return PointRule{measure.clip};
}

std::string measuredFrom(const PointRule& rule) {
  if (rule.meanBlockSize <= 1) return "pixels";
  const std::string side = std::to_string(rule.meanBlockSize);
  return side + "x" + side + " block means";
}

namespace {

std::variant<PointMeasure, BlockMeanExtremes> measureOf(const PointRule& rule,
                                                        std::int32_t channelMaximum) {
  if (rule.meanBlockSize > 1) return BlockMeanExtremes(rule.meanBlockSize, channelMaximum);
  return PointMeasure(rule.clip, channelMaximum);
}

}  // namespace

RuleMeasure::RuleMeasure(const PointRule& rule, std::int32_t channelMaximum)
    : measure_(measureOf(rule, channelMaximum)) {}

void RuleMeasure::include(const BandView& rows) {
  std::visit([&](auto& measure) { measure.include(rows); }, measure_);
}

FoundPoints RuleMeasure::points() const {
  return std::visit([](const auto& measure) { return measure.points(); }, measure_);
}

}  // namespace unveil
