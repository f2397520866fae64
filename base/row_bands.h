#pragma once

// Splitting a picture's rows into bands processed on several threads. Used
// for whole-picture passes where every row is independent; pictures below a
// megapixel stay on the calling thread, and so do the bands of threads the
// system refuses to start.

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "thread_start.h"

namespace unveil {

// Calls body(firstRow, endRow, band) once for each of the consecutive bands
// covering [0, height), on as many threads as could be started, and returns
// the number of bands. Bands must touch disjoint data.
template <typename Body>
int forRowBands(std::int32_t height, std::int64_t pixelCount, Body body) {
  constexpr std::int64_t kPixelsWorthAThread = 1 << 20;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto bands = static_cast<int>(std::max<std::int64_t>(
      1, std::min<std::int64_t>({cores, pixelCount / kPixelsWorthAThread + 1, height})));
  const auto bandStart = [&](int band) {
    return static_cast<std::int32_t>(std::int64_t{height} * band / bands);
  };
  std::vector<std::jthread> workers;
  workers.reserve(static_cast<std::size_t>(bands));
  int firstBandHere = bands;
  for (int band = 1; band < bands; ++band) {
    workers.push_back(
        tryStartThread([&, band] { body(bandStart(band), bandStart(band + 1), band); }));
    if (!workers.back().joinable()) {
      firstBandHere = band;
      break;
    }
  }
  body(bandStart(0), bandStart(1), 0);
  for (int band = firstBandHere; band < bands; ++band) {
    body(bandStart(band), bandStart(band + 1), band);
  }
  for (std::jthread& worker : workers) {
    if (worker.joinable()) worker.join();
  }
  return bands;
}

// The most bands forRowBands makes.
inline int maximumRowBands() {
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace unveil
