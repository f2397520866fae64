#pragma once

// Splitting a picture's rows into bands processed side by side, for
// whole-picture passes where every row is independent. The calling thread
// takes the first band and helper threads the others, each on a core no
// thread holds (thread_start.h); pictures below a megapixel stay on the
// calling thread, and so do the bands of helpers that could not start.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "thread_start.h"

namespace unveil {

// The most bands forRowBands makes: one a core.
inline int maximumRowBands() {
  return static_cast<int>(std::max(1u, processCores().cores()));
}

// Calls body(firstRow, endRow, band) once for each of the consecutive bands
// covering [0, height), and returns the number of bands. Bands must touch
// disjoint data.
template <typename Body>
int forRowBands(std::int32_t height, std::int64_t pixelCount, Body body) {
  constexpr std::int64_t kPixelsWorthAThread = 1 << 20;
  const auto bands = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>(
             {maximumRowBands(), pixelCount / kPixelsWorthAThread + 1, std::int64_t{height}})));
  const auto bandStart = [&](int band) {
    return static_cast<std::int32_t>(std::int64_t{height} * band / bands);
  };
  std::vector<HelperThread> helpers;
  helpers.reserve(static_cast<std::size_t>(bands));
  int firstBandHere = bands;
  for (int band = 1; band < bands; ++band) {
    helpers.push_back(
        startHelperThread([&, band] { body(bandStart(band), bandStart(band + 1), band); }));
    if (!helpers.back().running()) {
      firstBandHere = band;
      break;
    }
  }
  body(bandStart(0), bandStart(1), 0);
  for (int band = firstBandHere; band < bands; ++band) {
    body(bandStart(band), bandStart(band + 1), band);
  }
  for (HelperThread& helper : helpers) helper.join();
  return bands;
}

}  // namespace unveil
