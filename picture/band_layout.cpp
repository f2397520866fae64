#include "band_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace unveil {
namespace {

// round(value × 255 ÷ 65535) = round(value ÷ 257), never halfway.
std::uint16_t roundToEightBits(std::uint32_t value) {
  return static_cast<std::uint16_t>((value * 255 + 32767) / 65535);
}

// The first outStride samples of every pixel from In to Out through
// `change`. A pixel that grows is written from the last pixel back, so that
// `in` may be `out`: each pixel's new place then lies at or after its old
// one, over pixels already read.
template <typename In, typename Out, typename Change>
void convertSamples(const std::uint8_t* in, std::size_t inStride, std::uint8_t* out,
                    std::size_t outStride, std::size_t pixels, Change change) {
  const auto* from = reinterpret_cast<const In*>(in);
  auto* to = reinterpret_cast<Out*>(out);
  const auto at = [&](std::size_t pixel, std::size_t sample) {
    to[pixel * outStride + sample] = static_cast<Out>(change(from[pixel * inStride + sample]));
  };
  if (sizeof(Out) * outStride > sizeof(In) * inStride) {
    for (std::size_t pixel = pixels; pixel-- > 0;) {
      for (std::size_t sample = outStride; sample-- > 0;) at(pixel, sample);
    }
  } else {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
      for (std::size_t sample = 0; sample < outStride; ++sample) at(pixel, sample);
    }
  }
}

}  // namespace

BandLayout withoutPalette(BandLayout layout) {
  layout.palette.clear();
  return layout;
}

std::array<std::uint8_t, 256> greysOf(const std::vector<PackedColor>& palette) {
  std::array<std::uint8_t, 256> greys{};
  for (std::size_t index = 0; index < palette.size() && index < greys.size(); ++index)
    greys[index] = static_cast<std::uint8_t>(splitColor(palette[index]).R);
  return greys;
}

// (R−g)² + (G−g)² + (B−g)² = 3·(g − s/3)² + a term free of g, where s is the
// channel sum; so the closest grey is the one minimising |3g − s|, and only
// the sum matters.
std::vector<std::uint8_t> closestGreyIndexBySum(const std::vector<PackedColor>& palette) {
  std::vector<std::uint8_t> closest(766, 0);
  const std::array<std::uint8_t, 256> greys = greysOf(palette);
  for (std::int32_t sum = 0; sum <= 765; ++sum) {
    std::int32_t bestDistance = 0;
    for (std::size_t index = 0; index < palette.size(); ++index) {
      const std::int32_t distance = std::abs(3 * greys[index] - sum);
      // Strictly smaller: a tie keeps the earlier entry.
      if (index == 0 || distance < bestDistance) {
        bestDistance = distance;
        closest[static_cast<std::size_t>(sum)] = static_cast<std::uint8_t>(index);
      }
    }
  }
  return closest;
}

void convertPixels(const std::uint8_t* in, const BandLayout& from, std::uint8_t* out,
                   const BandLayout& to, std::size_t pixels) {
  if (from.colourChannels != to.colourChannels || (to.alpha && !from.alpha))
    throw std::invalid_argument("convertPixels changes depth, palette and alpha only");
  const std::size_t inStride = from.samplesPerPixel();
  const std::size_t outStride = to.samplesPerPixel();
  if (!from.palette.empty() && to.palette.empty()) {
    // A palette is 8-bit grey without alpha.
    const std::array<std::uint8_t, 256> greys = greysOf(from.palette);
    if (to.bits == 8) {
      for (std::size_t pixel = 0; pixel < pixels; ++pixel) out[pixel] = greys[in[pixel]];
    } else {
      convertSamples<std::uint8_t, std::uint16_t>(
          in, 1, out, 1, pixels, [&](std::uint8_t index) { return greys[index] * 257; });
    }
    return;
  }
  if (from.bits == to.bits && inStride == outStride) {
    if (in != out) std::memmove(out, in, to.rowBytes(static_cast<std::int32_t>(pixels)));
    return;
  }
  const auto same = [](std::uint32_t sample) { return sample; };
  if (from.bits == 8 && to.bits == 8) {
    convertSamples<std::uint8_t, std::uint8_t>(in, inStride, out, outStride, pixels, same);
  } else if (from.bits == 16 && to.bits == 16) {
    convertSamples<std::uint16_t, std::uint16_t>(in, inStride, out, outStride, pixels, same);
  } else if (to.bits == 8) {
    convertSamples<std::uint16_t, std::uint8_t>(in, inStride, out, outStride, pixels,
                                                roundToEightBits);
  } else {
    convertSamples<std::uint8_t, std::uint16_t>(in, inStride, out, outStride, pixels,
                                                [](std::uint32_t sample) { return sample * 257; });
  }
}

const std::vector<PackedColor>& everyGreyPalette() {
  static const std::vector<PackedColor> palette = [] {
    std::vector<PackedColor> greys(256);
    for (std::int32_t grey = 0; grey < 256; ++grey) greys[grey] = packColor(grey, grey, grey);
    return greys;
  }();
  return palette;
}

}  // namespace unveil
