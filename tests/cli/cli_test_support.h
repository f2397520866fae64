#pragma once

// Small helpers for the command-line program's tests: a temporary folder,
// whole-file bytes, and pictures made in the tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "picture.h"
#include "temporary_folder.h"

namespace unveil::testing {

inline std::vector<std::uint8_t> bytesOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline void writeText(const std::string& path, const std::string& text) {
  std::ofstream file(path, std::ios::binary);
  file << text;
}

// A direct-colour picture whose channels vary with the position, so that
// rows, columns and channels cannot be confused.
inline Picture gradient(std::int32_t width, std::int32_t height) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t x = 0; x < width; ++x) {
    for (std::int32_t y = 0; y < height; ++y) {
      picture.writePixel(
          x, y, packColor((x * 37 + y * 11) % 256, (x * 5 + y * 53) % 256, (x * y + 90) % 256));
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
