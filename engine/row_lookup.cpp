/*
 * Replaces pixel bytes by their table entries. Each output byte depends only on the input byte at
 * the same position, read before it is written, which is what lets a row be mapped in place.
 */
#include "row_lookup.h"

namespace unveil {

void lookUpRgb(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
               const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
  for (std::size_t pixel = 0; pixel < count; ++pixel) {
    out[3 * pixel] = red[in[3 * pixel]];
    out[3 * pixel + 1] = green[in[3 * pixel + 1]];
    out[3 * pixel + 2] = blue[in[3 * pixel + 2]];
  }
}

void lookUpBytes(const std::uint8_t* in, std::uint8_t* out, std::size_t count,
                 const std::uint8_t* table) {
  for (std::size_t index = 0; index < count; ++index) out[index] = table[in[index]];
}

}  // namespace unveil
