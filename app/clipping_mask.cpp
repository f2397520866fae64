/*
 * Marks pixels at the ends of the channel range, either one to one for a part of the picture or as
 * shares for a reduced view. Both functions classify pixels through ClippingOf::at, whose result
 * 0, 1 or 2 serves as an index into kColours or into the counters of a block. The masks are
 * premultiplied, so no colour component may exceed alpha.
 */
#include "clipping_mask.h"

#include <array>
#include <vector>

namespace unveil {
namespace {

constexpr QRgb kTransparent = 0;
constexpr QRgb kHigh = 0xFFFF00FF;  // magenta
constexpr QRgb kLow = 0xFF00FFFF;   // cyan

// 2 for a pixel with a channel at 255, 1 for one with a channel at 0, else 0.
class ClippingOf {
 public:
  explicit ClippingOf(const Picture& picture) : picture_(picture) {
    // For palette pictures the grey of each index is looked up once here; direct-colour pictures
    // leave the table unused and read three bytes per pixel instead.
    if (picture.kind() != PictureKind::DirectColour) greys_ = greysOf(picture.palette());
  }
  int at(std::int32_t x, std::int32_t y) const {
    const std::uint8_t* row = picture_.row(y);
    if (picture_.kind() != PictureKind::DirectColour) {
      const std::uint8_t grey = greys_[row[x]];
      return grey == 255 ? 2 : grey == 0 ? 1 : 0;
    }
    const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 3;
    // 255 is tested first, so a pixel with channels at both ends, such as 255, 0, 90, counts as
    // high.
    if (pixel[0] == 255 || pixel[1] == 255 || pixel[2] == 255) return 2;
    if (pixel[0] == 0 || pixel[1] == 0 || pixel[2] == 0) return 1;
    return 0;
  }

 private:
  const Picture& picture_;
  std::array<std::uint8_t, 256> greys_{};
};

// The order must match the results of ClippingOf::at: 0 neither, 1 low, 2 high.
constexpr QRgb kColours[] = {kTransparent, kLow, kHigh};

}  // namespace

QImage clippingMask(const Picture& picture, QRect source) {
  QImage mask(source.size(), QImage::Format_ARGB32_Premultiplied);
  const ClippingOf clipping(picture);
  for (int y = 0; y < source.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < source.width(); ++x)
      line[x] = kColours[clipping.at(source.x() + x, source.y() + y)];
  }
  return mask;
}

QImage reducedClippingMask(const Picture& picture, QSize size) {
  // Which displayed column and row each picture column and row falls in.
  const auto blocks = [](std::int32_t whole, int reduced) {
    std::vector<int> blockOf(static_cast<std::size_t>(whole));
    for (int block = 0; block < reduced; ++block) {
      const std::int64_t first = std::int64_t{block} * whole / reduced;
      const std::int64_t end = std::int64_t{block + 1} * whole / reduced;
      // Five columns reduced to two give block 0 columns 0–1 and block 1 columns 2–4. When
      // enlarging, each block still claims one index and later blocks overwrite earlier ones: two
      // columns to three leaves block 0 with none.
      for (std::int64_t index = first; index < std::max(end, first + 1) && index < whole; ++index)
        blockOf[static_cast<std::size_t>(index)] = block;
    }
    return blockOf;
  };
  const std::vector<int> column = blocks(picture.width(), size.width());
  const std::vector<int> row = blocks(picture.height(), size.height());
  // Per displayed pixel: the pixels of its block, then those at 0 and at 255.
  struct Counts {
    std::uint32_t pixels = 0;
    std::array<std::uint32_t, 3> clipped{};
  };
  std::vector<Counts> counts(static_cast<std::size_t>(size.width()) * size.height());
  const ClippingOf clipping(picture);
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    Counts* countsRow = counts.data() + static_cast<std::size_t>(row[y]) * size.width();
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      Counts& block = countsRow[column[x]];
      ++block.pixels;
      ++block.clipped[static_cast<std::size_t>(clipping.at(x, y))];
    }
  }
  QImage mask(size, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < size.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(mask.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const Counts& block = counts[static_cast<std::size_t>(y) * size.width() + x];
      const auto share = [&](int kind) {
        // Rounded to the nearest of 0 … 255, so one pixel in four gives (255 + 2) / 4 = 64. A
        // block that received no pixels stays transparent instead of dividing by zero.
        return block.pixels == 0 ? 0
                                 : (255 * block.clipped[kind] + block.pixels / 2) / block.pixels;
      };
      // Premultiplied: magenta's share in red, cyan's in green, both in
      // blue and alpha; a block clipped throughout is kHigh or kLow.
      const int high = static_cast<int>(share(2));
      const int low = static_cast<int>(share(1));
      // Rounding can carry the sum past 255: one high and one low pixel in a block of two give 128
      // + 128 = 256, hence the cap.
      line[x] = qRgba(high, low, std::min(high + low, 255), std::min(high + low, 255));
    }
  }
  return mask;
}

}  // namespace unveil
