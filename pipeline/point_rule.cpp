/*
 * Picks a file's measure by its codec's block size and words it for reports: 8 gives "8x8 block
 * means", 1 gives "pixels".
 */
#include "point_rule.h"

namespace unveil {

PointRule automaticPointRule(const PictureReader& reader) {
  PointRule rule;
  rule.meanBlockSize = reader.lossyBlockSize();
  return rule;
}

std::string measuredFrom(const PointRule& rule) {
  if (rule.meanBlockSize <= 1) return "pixels";
  const std::string side = std::to_string(rule.meanBlockSize);
  return side + "x" + side + " block means";
}

}  // namespace unveil
