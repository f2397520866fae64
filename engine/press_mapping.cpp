/*
 * Composes presses into byte tables and applies them to pixels. The tables start as the identity,
 * each successful press rewrites their entries in place, and mapping a pixel then costs one table
 * read per byte however many presses were made.
 */
#include "press_mapping.h"

#include "row_lookup.h"

namespace unveil {

PressMapping::PressMapping(PictureKind kind, const std::vector<PackedColor>& palette)
    : kind_(kind),
      greyPicture_(kind == PictureKind::GreyPalette ? Picture::greyPalette(1, 1, palette)
                                                    : Picture()) {
  for (auto& table : lookup_) {
    for (std::size_t value = 0; value < kChannelValueCount; ++value)
      table[value] = static_cast<std::uint8_t>(value);
  }
}

bool PressMapping::thenPress(const ChannelTables& tables) {
  if (tables.anyFails()) return false;
  if (kind_ == PictureKind::DirectColour) {
    for (int channel = 0; channel < 3; ++channel) {
      for (auto& value : lookup_[channel])
        value = static_cast<std::uint8_t>(tables.channels[channel].result[value]);
    }
    return true;
  }
  const std::vector<PackedColor>& palette = greyPicture_.palette();
  // The entry already holds the index the earlier presses lead to, so this press starts from that
  // index's palette colour. If index 4 maps to 9 so far, palette[9] is pressed and entry 4 takes
  // the index of the grey closest to the result.
  for (std::size_t index = 0; index < palette.size(); ++index) {
    const Channels result = tables.resultOf(splitColor(palette[lookup_[0][index]]));
    lookup_[0][index] = greyPicture_.closestGreyIndex(packColor(result.R, result.G, result.B));
  }
  return true;
}

void PressMapping::mapPixels(const std::uint8_t* in, std::uint8_t* out, std::size_t count) const {
  if (kind_ == PictureKind::GreyPalette) return lookUpBytes(in, out, count, lookup_[0].data());
  lookUpRgb(in, out, count, lookup_[0].data(), lookup_[1].data(), lookup_[2].data());
}

}  // namespace unveil
