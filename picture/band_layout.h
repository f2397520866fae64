#pragma once

// How the pixels of a band of rows lie in memory: one description for every
// reader, writer and mapping, whatever the depth. A row holds, per pixel,
// the colour samples (grey, or R, G, B) and then the alpha sample when there
// is one; a sample is a byte at 8 bits and a std::uint16_t in the machine's
// byte order at 16, from 0 to 2^bits − 1. Rows lie rowBytes(width) apart.
//
// The picture model's grey pictures (a greyscale JPEG, the window's slots)
// store per pixel an index into a palette of greys: their layout carries
// the palette, and a sample is then an index. 8-bit direct colour and such
// a palette picture are the picture model's own rows (picture.h).

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "packed_color.h"

namespace unveil {

// Rows per band wherever a picture is read, mapped or written a band at a
// time: enough to keep the coders' calls few, small enough that a camera
// picture's bands stay a few megabytes.
inline constexpr std::int32_t kBandRows = 64;

struct BandLayout {
  // 1 (grey) or 3 (R, G, B).
  int colourChannels = 3;
  bool alpha = false;
  // 8 or 16.
  int bits = 8;
  // For 8-bit grey only: the grey of each index; empty when the samples
  // are the greys themselves.
  std::vector<PackedColor> palette;
  // What the last sample means when there is alpha. A TIFF may hold an
  // extra sample without saying what it is: it is carried as alpha (copied,
  // never changed by an inversion) and a TIFF writer says again that its
  // meaning is unspecified rather than claim it is transparency.
  enum class ExtraSample { Alpha, Unspecified };
  ExtraSample extraSample = ExtraSample::Alpha;

  std::size_t samplesPerPixel() const {
    return static_cast<std::size_t>(colourChannels) + (alpha ? 1 : 0);
  }
  std::size_t bytesPerPixel() const {
    return samplesPerPixel() * static_cast<std::size_t>(bits / 8);
  }
  std::size_t rowBytes(std::int32_t width) const {
    return static_cast<std::size_t>(width) * bytesPerPixel();
  }
  // 255 or 65535.
  std::int32_t maximum() const { return bits == 16 ? 65535 : 255; }
  bool grey() const { return colourChannels == 1; }

  bool operator==(const BandLayout&) const = default;
};

// Rows of pixels in one layout, one after another: a picture's, or a band
// of a file as it is read.
struct BandView {
  const BandLayout& layout;
  const std::uint8_t* rows;
  std::int32_t width;
  std::int32_t height;

  const std::uint8_t* row(std::int32_t y) const {
    return rows + static_cast<std::size_t>(y) * layout.rowBytes(width);
  }
};

// The layout without its palette (the greys as samples), which is what
// writers take.
BandLayout withoutPalette(BandLayout layout);

// The grey of each index of a palette of greys (its red channel), 0 past
// its end: the one place a palette becomes greys.
std::array<std::uint8_t, 256> greysOf(const std::vector<PackedColor>& palette);

// For each channel sum 0 … 765, the index of the palette's grey closest to
// a colour of that sum: the grey g minimising (R−g)² + (G−g)² + (B−g)²,
// which is the grey nearest the mean (R+G+B)/3, on a tie the earlier index.
std::vector<std::uint8_t> closestGreyIndexBySum(const std::vector<PackedColor>& palette);

// The grey nearest the mean of three samples of any depth: (R + G + B) ÷ 3
// rounded, which never falls halfway between two greys. For greys without
// a palette it is what closestGreyIndexBySum gives for a palette of every
// grey.
constexpr std::int32_t greyNearestMean(std::int32_t red, std::int32_t green, std::int32_t blue) {
  return (red + green + blue + 1) / 3;
}

// `pixels` pixels from one layout into another of as many colour channels,
// from `in` to `out` (which may be the same only when `to` takes no more
// bytes a pixel than `from`): a palette's indexes become their greys when
// `to` has no palette (a `to` palette must be `from`'s, or every grey at its
// own index when `from` has none), samples are widened exactly (× 257) or
// rounded (÷ 257, never halfway) to `to`'s depth, and alpha is dropped when
// `to` has none.
void convertPixels(const std::uint8_t* in, const BandLayout& from, std::uint8_t* out,
                   const BandLayout& to, std::size_t pixels);

// The 256 greys 0 … 255, each at its own index: the palette of 8-bit grey
// pictures read into the picture model from files that store greys.
const std::vector<PackedColor>& everyGreyPalette();

}  // namespace unveil
