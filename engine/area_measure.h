#pragma once

// What a rectangle of a picture holds, per channel: the mean, the maximum
// and the minimum of its pixels' values at the picture's depth (a grey pixel
// counts in all three channels, a palette index with its grey, alpha takes
// no part). The window's area picker and unveil-cli's --white-area and
// --black-area read reference areas (a white card, a black card) through it.

#include <array>
#include <cstdint>

#include "band_layout.h"
#include "picture.h"
#include "point_finder.h"

namespace unveil {

// A rectangle of picture pixels: columns x … x + width − 1, rows y … y +
// height − 1.
struct PictureArea {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  // Whether every pixel of the area lies in a picture of that size.
  bool inside(std::int32_t pictureWidth, std::int32_t pictureHeight) const {
    return !empty() && x >= 0 && y >= 0 && x <= pictureWidth - width && y <= pictureHeight - height;
  }
  // The part of the area that lies in a picture of that size.
  PictureArea cutTo(std::int32_t pictureWidth, std::int32_t pictureHeight) const;
  bool operator==(const PictureArea&) const = default;
};

class AreaMeasure {
 public:
  // The area must lie inside the picture measured.
  AreaMeasure(PictureArea area, std::int32_t channelMaximum);

  // Rows of the picture in order, the band's first row being firstRow; the
  // rows outside the area are passed over.
  void include(const BandView& rows, std::int32_t firstRow);

  const PictureArea& area() const { return area_; }
  // Each channel's mean rounded to the nearest value, halves upward.
  std::array<std::int32_t, 3> mean() const;
  // The maximum as white, the minimum as black.
  const FoundPoints& extremes() const { return extremes_; }

 private:
  PictureArea area_;
  std::array<std::uint64_t, 3> sums_{};
  FoundPoints extremes_;
};

// The area of a picture held whole.
AreaMeasure measureArea(const Picture& picture, PictureArea area);

}  // namespace unveil
