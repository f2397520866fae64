#pragma once

// A run of whole rows of one sample plane, held as doubles: what the full
// precision decode keeps of a component while it makes a band of the
// picture. Rows are addressed by their row in the whole plane, so filters
// can reflect at the plane's real borders while the strip holds only the
// rows a band needs and a few around them.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace unveil {

struct PlaneStrip {
  // The whole plane's size: the borders a filter reflects at.
  std::int32_t planeWidth = 0;
  std::int32_t planeHeight = 0;
  // Samples a row holds (at least planeWidth; a decoded strip keeps the
  // padding of its last block).
  std::int32_t stride = 0;
  std::int32_t firstRow = 0;
  std::int32_t rows = 0;
  std::vector<double> samples;

  void reset(std::int32_t width, std::int32_t height, std::int32_t rowStride, std::int32_t first,
             std::int32_t count) {
    planeWidth = width;
    planeHeight = height;
    stride = rowStride;
    firstRow = first;
    rows = count;
    // Left as they were: the decode writes every sample.
    samples.resize(static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows));
  }
  std::int32_t endRow() const { return firstRow + rows; }
  double* row(std::int32_t planeRow) {
    return samples.data() + static_cast<std::size_t>(planeRow - firstRow) * stride;
  }
  const double* row(std::int32_t planeRow) const {
    return samples.data() + static_cast<std::size_t>(planeRow - firstRow) * stride;
  }
};

}  // namespace unveil
