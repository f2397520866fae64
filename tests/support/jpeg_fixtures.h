#pragma once

// JPEG files the encoder under test cannot make (greyscale, CMYK, YCCK,
// progressive), compressed with libjpeg directly, and a reader of a
// datastream's marker segments.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

// After <cstdio>, which it needs.
#include <jpeglib.h>

#include "picture.h"

namespace unveil::testing {

enum class FixtureColour { Grey, Rgb, Cmyk, Ycck, TwoComponents };

struct FixtureImage {
  int width;
  int height;
  FixtureColour colour;
  // Interleaved samples, rows top to bottom: 1 per pixel for Grey, 2 for
  // TwoComponents, 3 for Rgb, 4 (C, M, Y, K) for Cmyk and Ycck.
  std::vector<std::uint8_t> samples;
};

int componentsOf(FixtureColour colour);

std::vector<std::uint8_t> compressFixture(const FixtureImage& image, bool progressive = false,
                                          int quality = 100);

// The image through libjpeg with its defaults for the image's colour, then
// what `configure` sets; `markers` writes its own before the first row.
std::vector<std::uint8_t> compressFixtureWith(
    const FixtureImage& image, const std::function<void(j_compress_ptr)>& configure,
    const std::function<void(j_compress_ptr)>& markers = {});

// Every sample different from its neighbours in each component, so that a
// row out of place or a channel mixed up shows.
FixtureImage patternFixture(FixtureColour colour, int width, int height);

// The picture's pixels as interleaved R, G, B samples.
FixtureImage rgbFixtureOf(const Picture& picture);

// A smooth test picture that exercises every channel.
Picture gradientPicture(int width, int height);

struct MarkerSegment {
  std::uint8_t marker;                // the byte after 0xFF
  std::vector<std::uint8_t> payload;  // after the length field; empty for SOI, EOI
  std::size_t entropyBytes = 0;       // for SOS: coded bytes up to the next marker
};

// Splits a whole datastream into its marker segments, in order. Entropy-coded
// data after an SOS is skipped over, counting any restart marker inside it as
// a segment of its own; anything after EOI is a segment with marker 0.
std::vector<MarkerSegment> splitMarkers(const std::vector<std::uint8_t>& jpeg);

// Where the first marker of this kind begins; for datastreams whose tables
// hold no 0xFF byte, such as the encoder's.
std::size_t markerOffset(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker);

// The offset of the first byte of entropy-coded data (just after the SOS
// segment).
std::size_t firstScanDataOffset(const std::vector<std::uint8_t>& jpeg);

}  // namespace unveil::testing

namespace unveil::testing {

// A progressive file whose last scan is repeated until it has `scans` scans:
// each repeat is a refinement of every block that libjpeg accepts with a
// warning, the cheap-to-make, costly-to-decode file of a scan bomb.
std::vector<std::uint8_t> scanBomb(FixtureColour colour, int width, int height, int scans);

}  // namespace unveil::testing
