#include "area_measure.h"

#include <algorithm>

namespace unveil {

PictureArea PictureArea::cutTo(std::int32_t pictureWidth, std::int32_t pictureHeight) const {
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, pictureWidth);
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, pictureHeight);
  if (right <= left || bottom <= top) return {};
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
          static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
}

AreaMeasure::AreaMeasure(PictureArea area, std::int32_t channelMaximum) : area_(area) {
  extremes_.black = {channelMaximum, channelMaximum, channelMaximum};
}

template <typename Sample>
void AreaMeasure::includeRow(const Sample* row, const BandLayout& layout,
                             const std::array<std::uint8_t, 256>& greys) {
  const std::size_t stride = layout.samplesPerPixel();
  const bool grey = layout.colourChannels == 1;
  for (std::int32_t x = area_.x; x < area_.x + area_.width; ++x) {
    const Sample* pixel = row + static_cast<std::size_t>(x) * stride;
    for (int channel = 0; channel < 3; ++channel) {
      std::int32_t value = pixel[grey ? 0 : channel];
      if (!layout.palette.empty()) value = greys[static_cast<std::size_t>(value)];
      sums_[channel] += static_cast<std::uint64_t>(value);
      extremes_.white[channel] = std::max(extremes_.white[channel], value);
      extremes_.black[channel] = std::min(extremes_.black[channel], value);
    }
  }
}

void AreaMeasure::include(const BandView& rows, std::int32_t firstRow) {
  const std::int32_t from = std::max(firstRow, area_.y);
  const std::int32_t to = std::min(firstRow + rows.height, area_.y + area_.height);
  if (from >= to) return;
  const std::array<std::uint8_t, 256> greys =
      rows.layout.palette.empty() ? std::array<std::uint8_t, 256>{} : greysOf(rows.layout.palette);
  for (std::int32_t y = from; y < to; ++y) {
    const std::uint8_t* row = rows.row(y - firstRow);
    if (rows.layout.bits == 16) {
      includeRow(reinterpret_cast<const std::uint16_t*>(row), rows.layout, greys);
    } else {
      includeRow(row, rows.layout, greys);
    }
  }
}

std::array<std::int32_t, 3> AreaMeasure::mean() const {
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
