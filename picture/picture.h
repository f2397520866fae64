#pragma once

// A picture: width × height pixels, either direct colour (8 bits per channel,
// any PackedColor stored exactly) or grey palette (one index per pixel into a
// palette of at most 256 greys, R = G = B). Pixel (x, y) is column x from the
// left and row y from the top.
//
// Memory is contiguous and row-major: direct colour as packed R, G, B bytes,
// grey palette as one index byte per pixel (the 8-bit layouts of
// band_layout.h, the palette's among them), so the codecs and the
// inversions walk it in straight lines. Copies are independent values.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "band_layout.h"
#include "packed_color.h"
#include "pixel_allocator.h"

namespace unveil {

enum class PictureKind { DirectColour, GreyPalette };

class Picture {
 public:
  // A 1 × 1 black direct-colour picture.
  Picture();

  // All pixels black. Width and height at least 1; throws
  // PictureTooLargeFailure past the limit of maximumPixelCount(), and
  // std::bad_alloc when memory runs out for a picture within it.
  static Picture directColour(std::int32_t width, std::int32_t height);
  // All pixels index 0. The palette holds 1 to 256 greys (std::invalid_argument
  // otherwise).
  static Picture greyPalette(std::int32_t width, std::int32_t height,
                             std::vector<PackedColor> palette);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }
  PictureKind kind() const {
    return layout_.grey() ? PictureKind::GreyPalette : PictureKind::DirectColour;
  }
  const std::vector<PackedColor>& palette() const { return layout_.palette; }
  // 8 bits, R, G, B or a palette's indexes, no alpha.
  const BandLayout& layout() const { return layout_; }

  // For a grey palette picture, the palette colour of the pixel.
  PackedColor readPixel(std::int32_t x, std::int32_t y) const;
  // A grey palette picture stores the closest grey of its palette (see
  // closestGreyIndex).
  void writePixel(std::int32_t x, std::int32_t y, PackedColor color);

  // The palette index nearest to the colour: the grey g minimising the
  // squared RGB distance (R−g)² + (G−g)² + (B−g)², which is the grey nearest
  // to the mean (R+G+B)/3; on a tie the earlier palette entry. Grey palette
  // pictures only.
  std::uint8_t closestGreyIndex(PackedColor color) const;

  // Row y: 3 × width bytes R, G, B (direct colour) or width palette indexes.
  std::uint8_t* row(std::int32_t y);
  const std::uint8_t* row(std::int32_t y) const;
  std::size_t bytesPerPixel() const { return layout_.bytesPerPixel(); }

  friend bool operator==(const Picture&, const Picture&) = default;

  // The largest pixel count a picture may have.
  static std::int64_t maximumPixelCount();
  // Throws PictureTooLargeFailure, saying what to do, when a width × height
  // picture would pass maximumPixelCount(), and std::invalid_argument for a
  // side below 1. The JPEG decoder asks this of a file's header before it
  // allocates anything.
  static void requireWithinLimit(std::int64_t width, std::int64_t height);

 private:
  Picture(std::int32_t width, std::int32_t height, BandLayout layout);

  std::int32_t width_ = 1;
  std::int32_t height_ = 1;
  BandLayout layout_;
  // Grey palette: the closest palette index for each channel sum 0..765.
  std::vector<std::uint8_t> closestIndexBySum_;
  std::vector<std::uint8_t, PixelAllocator<std::uint8_t>> pixels_;
};

// The pixel accessors sit in every inner loop of the engine: no allocation,
// no branch beyond the kind.

inline const std::uint8_t* Picture::row(std::int32_t y) const {
  return pixels_.data() +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * bytesPerPixel();
}

inline std::uint8_t* Picture::row(std::int32_t y) {
  return pixels_.data() +
         static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * bytesPerPixel();
}

inline std::uint8_t Picture::closestGreyIndex(PackedColor color) const {
  const Channels channels = splitColor(color);
  return closestIndexBySum_[static_cast<std::size_t>(channels.R + channels.G + channels.B)];
}

inline PackedColor Picture::readPixel(std::int32_t x, std::int32_t y) const {
  if (layout_.grey()) return layout_.palette[row(y)[x]];
  const std::uint8_t* pixel = row(y) + static_cast<std::size_t>(x) * 3;
  return packColor(pixel[0], pixel[1], pixel[2]);
}

inline void Picture::writePixel(std::int32_t x, std::int32_t y, PackedColor color) {
  if (layout_.grey()) {
    row(y)[x] = closestGreyIndex(color);
    return;
  }
  const Channels channels = splitColor(color);
  std::uint8_t* pixel = row(y) + static_cast<std::size_t>(x) * 3;
  pixel[0] = static_cast<std::uint8_t>(channels.R);
  pixel[1] = static_cast<std::uint8_t>(channels.G);
  pixel[2] = static_cast<std::uint8_t>(channels.B);
}

}  // namespace unveil
