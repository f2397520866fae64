/*
 * Maps each output pixel back to a fractional place in the sample, blends the four pixels around
 * it and adds noise. One generator runs on through rows, columns and channels, so the order of the
 * loops is part of the result.
 */
#include "bench_pictures.h"

#include <algorithm>

#include "sample_picture.h"

namespace unveil::bench {

Picture grainyCameraPicture(std::int32_t width, std::int32_t height, std::uint32_t seed) {
  const Picture sample = samplePicture();
  Picture picture = Picture::directColour(width, height);
  std::uint32_t state = seed;
  const auto grain = [&state]() {
    // A small linear congruential generator: fast and the same everywhere.
    state = state * 1664525u + 1013904223u;
    // The top byte modulo 13 is 0 to 12, so the grain is -6 to 6. The low bits of such a generator
    // repeat soonest.
    return static_cast<int>((state >> 24) % 13) - 6;
  };
  // Corner maps to corner: at width 6000, x = 5999 lands on the sample's last column. max keeps a
  // width of 1 from dividing by zero.
  const double scaleX = static_cast<double>(sample.width() - 1) / std::max(1, width - 1);
  const double scaleY = static_cast<double>(sample.height() - 1) / std::max(1, height - 1);
  for (std::int32_t y = 0; y < height; ++y) {
    const double sourceY = y * scaleY;
    const auto y0 = static_cast<std::int32_t>(sourceY);
    const std::int32_t y1 = std::min(y0 + 1, sample.height() - 1);
    const double fy = sourceY - y0;
    const std::uint8_t* upper = sample.row(y0);
    const std::uint8_t* lower = sample.row(y1);
    std::uint8_t* out = picture.row(y);
    for (std::int32_t x = 0; x < width; ++x) {
      const double sourceX = x * scaleX;
      const auto x0 = static_cast<std::int32_t>(sourceX);
      const std::int32_t x1 = std::min(x0 + 1, sample.width() - 1);
      const double fx = sourceX - x0;
      for (int channel = 0; channel < 3; ++channel) {
        const double top = upper[3 * x0 + channel] * (1 - fx) + upper[3 * x1 + channel] * fx;
        const double bottom = lower[3 * x0 + channel] * (1 - fx) + lower[3 * x1 + channel] * fx;
        const int value = static_cast<int>(top * (1 - fy) + bottom * fy + 0.5) + grain();
        out[3 * x + channel] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
      }
    }
  }
  return picture;
}

}  // namespace unveil::bench
