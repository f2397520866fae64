#pragma once

// One or more presses of an inversion as a lookup from input pixel bytes to
// output pixel bytes, for pictures of one kind and palette, so that a
// picture can be inverted a band of rows at a time without ever being whole
// in memory. Direct colour maps each channel byte through its table; a grey
// palette maps each palette index to the index of the closest grey to its
// result, as writing the result into the work picture does.
//
// The lookup stands for the pixel loop only while no channel value's
// computation fails: where one could, which pixel fails first depends on the
// whole picture, and the caller inverts the picture whole instead.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "channel_tables.h"
#include "picture.h"

namespace unveil {

class PressMapping {
 public:
  // No press yet: every pixel maps to itself.
  PressMapping(PictureKind kind, const std::vector<PackedColor>& palette);

  // Follows the mapping with one more press. False, leaving the mapping as
  // it was, when any value of the press's tables fails.
  bool thenPress(const ChannelTables& tables);

  // count pixels in the picture's row layout; in and out may be the same.
  void mapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const;

 private:
  PictureKind kind_;
  // A 1 × 1 picture of the palette, for its closest-grey lookup.
  Picture greyPicture_;
  // Direct colour: per channel; grey palette: per index in channel 0.
  std::array<std::array<std::uint8_t, kChannelValueCount>, 3> lookup_{};
};

}  // namespace unveil
