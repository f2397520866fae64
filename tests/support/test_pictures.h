#pragma once

// Pictures made in the tests and a comparison of what pictures show, shared
// by the tests of every folder.

#include <gtest/gtest.h>

#include <cstdint>

#include "picture.h"

namespace unveil::testing {

// A direct-colour picture whose channels vary with the position, so that
// rows, columns and channels cannot be confused, nor a picture shown
// shifted, scaled wrongly or from the wrong slot; another seed, another
// picture of the same size.
inline Picture gradient(std::int32_t width, std::int32_t height, std::int32_t seed = 0) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      picture.writePixel(
          x, y,
          packColor((x * 37 + y * 11 + seed) % 256, (x * 5 + y * 53) % 256, (x * y + 90) % 256));
    }
  }
  return picture;
}

// A 64 × 64 ground with a light and a dark square, 16 pixels a side on the
// 8 × 8 grid of a JPEG's blocks, the dark one on the 16 × 16 grid its black
// is measured on, so that the blocks inside them are the squares' colours
// while single pixels beside their hard edges ring past them.
inline constexpr Channels kLightSquare{230, 220, 210};
inline constexpr Channels kDarkSquare{25, 30, 35};

inline Picture squaresOnGround(Channels ground) {
  Picture picture = Picture::directColour(64, 64);
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const bool light = x >= 8 && x < 24 && y >= 8 && y < 24;
      const bool dark = x >= 32 && x < 48 && y >= 32 && y < 48;
      const Channels c = light ? kLightSquare : dark ? kDarkSquare : ground;
      picture.writePixel(x, y, packColor(c.R, c.G, c.B));
    }
  }
  return picture;
}

// Every pixel of a and b reads the same colour.
inline ::testing::AssertionResult samePixels(const Picture& a, const Picture& b) {
  if (a.width() != b.width() || a.height() != b.height()) {
    return ::testing::AssertionFailure() << "sizes differ: " << a.width() << "x" << a.height()
                                         << " and " << b.width() << "x" << b.height();
  }
  for (std::int32_t x = 0; x < a.width(); ++x) {
    for (std::int32_t y = 0; y < a.height(); ++y) {
      if (a.readPixel(x, y) != b.readPixel(x, y)) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") differs: " << a.readPixel(x, y) << " and "
               << b.readPixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace unveil::testing
