/*
 * Converts between the picture model's byte rows and 16-bit samples, and changes sample depth in
 * place. Both narrowing paths share one rounding helper. Grey samples turn into indexes without a
 * lookup, which holds only for pictures using the palette built here.
 */
#include "sample_rows.h"

namespace unveil {

namespace {

// round(value × 255 ÷ 65535) = round(value ÷ 257), never halfway.
std::uint16_t roundToEightBits(std::uint16_t value) {
  // Adding 32767 makes the division round to nearest: 128 gives 65407 / 65535 = 0, 129 gives 65662
  // / 65535 = 1.
  return static_cast<std::uint16_t>((std::uint32_t{value} * 255 + 32767) / 65535);
}

}  // namespace

const std::vector<PackedColor>& everyGreyPalette() {
  static const std::vector<PackedColor> palette = [] {
    std::vector<PackedColor> greys(256);
    for (std::int32_t grey = 0; grey < 256; ++grey) greys[grey] = packColor(grey, grey, grey);
    return greys;
  }();
  return palette;
}

void pictureRowsToSamples(const std::uint8_t* rows, std::size_t pixels, PictureKind kind,
                          const std::vector<PackedColor>& palette, std::uint16_t* samples) {
  if (kind == PictureKind::GreyPalette) {
    // An index need not equal its grey, so it goes through the palette; R alone serves because R =
    // G = B.
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
      samples[pixel] = static_cast<std::uint16_t>(splitColor(palette[rows[pixel]]).R);
    return;
  }
  for (std::size_t sample = 0; sample < 3 * pixels; ++sample) samples[sample] = rows[sample];
}

void samplesToPictureRows(const std::uint16_t* samples, std::size_t pixels,
                          const SampleLayout& layout, std::uint8_t* rows) {
  // The stride counts alpha but the output does not: pixel 2 of RGBA reads samples 8 to 10 and
  // fills bytes 6 to 8.
  const std::size_t stride = layout.samplesPerPixel();
  const auto colourChannels = static_cast<std::size_t>(layout.colourChannels);
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    for (std::size_t channel = 0; channel < colourChannels; ++channel) {
      const std::uint16_t value = samples[pixel * stride + channel];
      rows[pixel * colourChannels + channel] =
          static_cast<std::uint8_t>(layout.bits == 16 ? roundToEightBits(value) : value);
    }
  }
}

void changeSampleDepth(std::uint16_t* samples, std::size_t count, int fromBits, int toBits) {
  if (fromBits == toBits) return;
  if (toBits == 16) {
    // 255 × 257 = 65535, so the full range is reached and rounding back restores each value.
    for (std::size_t sample = 0; sample < count; ++sample)
      samples[sample] = static_cast<std::uint16_t>(samples[sample] * 257);
    return;
  }
  for (std::size_t sample = 0; sample < count; ++sample)
    samples[sample] = roundToEightBits(samples[sample]);
}

}  // namespace unveil
