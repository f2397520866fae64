#pragma once

// Pictures made in the tests of the file formats (gradient and samePixels
// are in test_pictures.h).

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "picture.h"
#include "test_pictures.h"

namespace unveil::testing {

// A grey palette picture whose indexes are not its greys, like a greyscale
// JPEG's, with greys varying along both sides.
inline Picture greyPatternPicture(std::int32_t width, std::int32_t height) {
  std::vector<PackedColor> greys;
  for (std::int32_t grey = 3; grey < 256; grey += 7) greys.push_back(packColor(grey, grey, grey));
  Picture picture = Picture::greyPalette(width, height, greys);
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      const std::int32_t grey = (x * 23 + y * 41) % 256;
      picture.writePixel(x, y, packColor(grey, grey, grey));
    }
  }
  return picture;
}

}  // namespace unveil::testing
