#pragma once

// Pixels as samples, the layout in which pictures deeper than the 8-bit
// picture model, or with an alpha channel, travel from a reader to a writer.
// A row holds, per pixel, the colour samples (grey, or R, G, B) and then the
// alpha sample when there is one, each a std::uint16_t of 0 … 2^bits − 1;
// rows lie width × samplesPerPixel() samples apart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "packed_color.h"
#include "picture.h"

namespace unveil {

struct SampleLayout {
  // 1 (grey) or 3 (R, G, B).
  int colourChannels = 3;
  bool alpha = false;
  // 8 or 16.
  int bits = 8;

  std::size_t samplesPerPixel() const {
    return static_cast<std::size_t>(colourChannels) + (alpha ? 1 : 0);
  }
  // 255 or 65535.
  std::int32_t maximum() const { return bits == 16 ? 65535 : 255; }
  bool operator==(const SampleLayout&) const = default;
};

// The 256 greys 0 … 255, each at its own index: the palette of grey files
// read into the picture model.
const std::vector<PackedColor>& everyGreyPalette();

// The samples of `count` picture rows of that kind and palette: a grey
// palette picture as one grey sample, direct colour as R, G, B, at 8 bits.
void pictureRowsToSamples(const std::uint8_t* rows, std::size_t pixels, PictureKind kind,
                          const std::vector<PackedColor>& palette, std::uint16_t* samples);

// The other way, into the picture model's 8-bit rows: grey becomes its own
// index in everyGreyPalette(), 16-bit samples are rounded to 8 bits
// (toEightBits), and alpha is dropped.
void samplesToPictureRows(const std::uint16_t* samples, std::size_t pixels,
                          const SampleLayout& layout, std::uint8_t* rows);

// Every sample of `pixels` pixels from one depth to another (8 → 16 by
// × 257, exact; 16 → 8 rounded), in place.
void changeSampleDepth(std::uint16_t* samples, std::size_t count, int fromBits, int toBits);

}  // namespace unveil
