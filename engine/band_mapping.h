#pragma once

// Presses as a lookup on the samples of a band of rows, for every layout
// (band_layout.h): 8 or 16 bits, grey or R, G, B, with or without alpha,
// and the picture model's grey palettes. A colour sample maps through its
// channel's table; a grey sample g maps as the pixel (g, g, g), whose three
// results become the grey nearest their mean (for a palette, the palette's
// closest grey, as writing the result into a grey palette picture does);
// alpha is left as it is. The loop over a band is chosen once per layout,
// instantiated per form of the samples as stored (sample_walk.h).
//
// The lookup stands for the pixel loop only while no value's computation
// fails: where one could, which pixel fails first depends on the whole
// picture, and pressWholeRows finds it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "band_layout.h"
#include "channel_tables.h"

namespace unveil {

class BandMapping {
 public:
  // No press yet: every pixel maps to itself.
  explicit BandMapping(const BandLayout& layout);

  // Follows the mapping with one more press, whose tables must be of the
  // layout's channel maximum (std::invalid_argument). False, leaving the
  // mapping as it was, when any value of the tables fails.
  [[nodiscard]] bool thenPress(const ChannelTables& tables);

  // `pixels` pixels of the layout from `in` into `out`, which may be the
  // same.
  void map(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const;

 private:
  using Mapper = void (*)(const BandMapping&, const std::uint8_t*, std::uint8_t*, std::size_t);
  friend std::exception_ptr pressWholeRows(const BandView&, std::uint8_t*, const ChannelTables&);
  // The loop for samples of one form (sample_walk.h).
  template <typename Form>
  friend void mapSamples(const BandMapping&, const std::uint8_t*, std::uint8_t*, std::size_t);

  // Follows the mapping with the tables' results, failing values or not.
  void follow(const ChannelTables& tables);
  // The lookup as bytes, for an 8-bit layout.
  void keepBytes();

  BandLayout layout_;
  // A palette's closest grey index for each channel sum.
  std::vector<std::uint8_t> closestIndexBySum_;
  // Per colour channel (grey: the first) and sample value, the value it
  // maps to; as bytes too, for 8-bit layouts.
  std::array<std::vector<std::uint16_t>, 3> lookup_;
  std::array<std::vector<std::uint8_t>, 3> bytes_;
  Mapper mapper_ = nullptr;
};

// One press of the tables on the rows of `in` into `out`, rows of the same
// layout and size (the same rows, or another picture's), as the pixel loop
// makes it: where some pixel's values fail, the first such pixel in
// column-by-column order (columns outer, rows inner) ends the press, every
// pixel before it written and none after, and its failure is returned (its
// R, G, B toLinear before its R, G, B solve); else every pixel is written
// and the result is null. Large pictures are mapped on several threads.
std::exception_ptr pressWholeRows(const BandView& in, std::uint8_t* out,
                                  const ChannelTables& tables);

}  // namespace unveil
