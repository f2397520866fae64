/*
 * Measures one rectangle of a picture, channel by channel: running sums for the mean, and the
 * largest and smallest sample. An AreaMeasure takes rows band by band through include, which cuts
 * each band to the rectangle; measureArea passes a picture held whole as a single band. The mean
 * divides by the rectangle's full pixel count, not by the pixels seen, so it holds only once every
 * row of the rectangle has gone in exactly once.
 */
#include "area_measure.h"

#include <algorithm>

#include "sample_walk.h"

namespace unveil {

PictureArea PictureArea::cutTo(std::int32_t pictureWidth, std::int32_t pictureHeight) const {
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  // Summed in 64 bits, as x + width may pass the 32-bit range. An area at x = −5, 20 wide, in a
  // picture 10 wide is cut to columns 0 to 9.
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, pictureWidth);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, pictureHeight);
  if (right <= left || bottom <= top) return {};
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
          static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

AreaMeasure::AreaMeasure(PictureArea area, std::int32_t channelMaximum) : area_(area) {
  extremes_.black = {channelMaximum, channelMaximum, channelMaximum};
}

void AreaMeasure::include(const BandView& rows, std::int32_t firstRow) {
  const std::int32_t from = std::max(firstRow, area_.y);
  const std::int32_t to = std::min(firstRow + rows.height, area_.y + area_.height);
  if (from >= to) return;
  // Rows are counted within the band: with the band starting at row 64 and the area at row 70,
  // reading starts at the band's row 6.
  const BandView inArea{rows.layout, rows.row(from - firstRow), rows.width, to - from};
  // Kept apart from the members while the rows are read, so that they stay
  // in registers.
  std::array<std::uint64_t, 3> sums = sums_;
  FoundPoints extremes = extremes_;
  walkSamples(inArea, area_.x, area_.width, [&](const auto& band) {
    for (const auto run : band) {
      for (std::size_t x = 0; x < run.pixels; ++x) {
        for (int channel = 0; channel < 3; ++channel) {
          const std::int32_t value = run.value(x, channel);
          sums[channel] += static_cast<std::uint64_t>(value);
          extremes.white[channel] = std::max(extremes.white[channel], value);
          extremes.black[channel] = std::min(extremes.black[channel], value);
        }
      }
    }
  });
  sums_ = sums;
  extremes_ = extremes;
}

std::array<std::int32_t, 3> AreaMeasure::mean() const {
  // A sum of 7 over 2 pixels gives (14 + 2) / 4 = 4. An empty area would divide by zero.
  const std::uint64_t pixels = static_cast<std::uint64_t>(area_.width) * area_.height;
  std::array<std::int32_t, 3> mean{};
  for (int channel = 0; channel < 3; ++channel)
    mean[channel] = static_cast<std::int32_t>((2 * sums_[channel] + pixels) / (2 * pixels));
  return mean;
}

AreaMeasure measureArea(const Picture& picture, PictureArea area) {
  AreaMeasure measure(area, picture.layout().maximum());
  measure.include(BandView{picture.layout(), picture.row(0), picture.width(), picture.height()}, 0);
  return measure;
}

}  // namespace unveil
