#pragma once

// A picture file's size as its header states it, read from the first bytes
// only, so that a batch can tell what a file will need before decoding it.

#include <cstdint>
#include <optional>
#include <string>

namespace unveil {

struct PictureSize {
  std::int64_t width = 0;
  std::int64_t height = 0;
  // 1 for grey, 3 or 4 for colour.
  int components = 0;
  // A progressive JPEG file, which libjpeg holds whole as coefficients.
  bool progressive = false;
};

// PNG (its IHDR) or JPEG (its frame header); nothing for a file that cannot
// be read or whose header is not found, which the decoder then reports.
std::optional<PictureSize> pictureSizeOf(const std::string& path);

}  // namespace unveil
