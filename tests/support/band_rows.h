#pragma once

// Samples as the rows of a band layout and back: a byte a sample at 8 bits,
// a std::uint16_t in the machine's order at 16.

#include <cstdint>
#include <cstring>
#include <vector>

#include "band_layout.h"

namespace unveil::testing {

inline std::vector<std::uint8_t> rowsOfSamples(const std::vector<std::uint16_t>& samples,
                                               const BandLayout& layout) {
  std::vector<std::uint8_t> rows(samples.size() * static_cast<std::size_t>(layout.bits / 8));
  if (layout.bits == 16) {
    std::memcpy(rows.data(), samples.data(), rows.size());
  } else {
    for (std::size_t index = 0; index < samples.size(); ++index)
      rows[index] = static_cast<std::uint8_t>(samples[index]);
  }
  return rows;
}

inline std::vector<std::uint16_t> samplesOfRows(const std::vector<std::uint8_t>& rows,
                                                const BandLayout& layout) {
  std::vector<std::uint16_t> samples(rows.size() / static_cast<std::size_t>(layout.bits / 8));
  if (layout.bits == 16) {
    std::memcpy(samples.data(), rows.data(), rows.size());
  } else {
    for (std::size_t index = 0; index < samples.size(); ++index) samples[index] = rows[index];
  }
  return samples;
}

}  // namespace unveil::testing
