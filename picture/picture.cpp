#include "picture.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "failure.h"
#include "memory_size.h"

namespace unveil {
namespace {

// No picture beyond 16384 × 16384: every byte count of a picture then stays
// far below 2^31, which toolkit image types (the window shows the picture's
// own rows through one) and libjpeg's row arithmetic rely on.
constexpr std::int64_t kAbsolutePixelLimit = std::int64_t{1} << 28;

// Bytes of memory one pixel may cost while a picture is in use: three slots
// and the decoder's picture at 3 bytes each, the copy a save takes at 3, and
// libjpeg's coefficient buffer of a progressive file at up to 8 (four
// components, 2 bytes per sample), with room to spare. The window draws
// from the displayed slot's own rows and adds nothing.
constexpr std::int64_t kMemoryBytesPerPixel = 32;

std::int64_t computeMaximumPixelCount() {
  const std::uint64_t memory = usableMemoryBytes();
  if (memory == 0) return kAbsolutePixelLimit;
  const std::uint64_t byMemory = memory / kMemoryBytesPerPixel;
  return static_cast<std::int64_t>(
      std::min<std::uint64_t>(byMemory, static_cast<std::uint64_t>(kAbsolutePixelLimit)));
}

[[noreturn]] void failTooLarge(std::int64_t width, std::int64_t height) {
  // Ends in ")" so the error box adds no "." after the Japanese full stop.
  throw PictureTooLargeFailure("画像が大きすぎて扱えません。もっと小さい画像を選んでください (" +
                               std::to_string(width) + " × " + std::to_string(height) +
                               " ピクセル、このコンピューターでの上限は " +
                               std::to_string(Picture::maximumPixelCount()) + " ピクセル)");
}

bool isGrey(PackedColor color) {
  const Channels channels = splitColor(color);
  return channels.R == channels.G && channels.G == channels.B;
}

}  // namespace

Picture::Picture() : pixels_(3, 0) {}

Picture::Picture(std::int32_t width, std::int32_t height, BandLayout layout)
    : width_(width), height_(height), layout_(std::move(layout)) {
  requireWithinLimit(width, height);
  // A picture within the limit that still finds no memory (other programs,
  // an address-space limit) is std::bad_alloc: memory ran out, which is
  // what the user must be told, not that the picture is too large.
  const std::size_t byteCount =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytesPerPixel();
  pixels_.assign(byteCount, 0);
  if (layout_.grey()) closestIndexBySum_ = closestGreyIndexBySum(layout_.palette);
}

Picture Picture::directColour(std::int32_t width, std::int32_t height) {
  return Picture(width, height, BandLayout{});
}

Picture Picture::greyPalette(std::int32_t width, std::int32_t height,
                             std::vector<PackedColor> palette) {
  if (palette.empty() || palette.size() > 256) {
    throw std::invalid_argument("a grey palette holds 1 to 256 entries");
  }
  for (PackedColor& entry : palette) {
    if (!isGrey(entry)) throw std::invalid_argument("a grey palette holds only greys");
    entry &= 0xFFFFFFu;
  }
  return Picture(width, height, BandLayout{1, false, 8, std::move(palette)});
}

std::int64_t Picture::maximumPixelCount() {
  static const std::int64_t limit = computeMaximumPixelCount();
  return limit;
}

void Picture::requireWithinLimit(std::int64_t width, std::int64_t height) {
  if (width < 1 || height < 1) throw std::invalid_argument("a picture is at least 1 × 1");
  // Each side is checked first so the product cannot overflow.
  const std::int64_t limit = maximumPixelCount();
  if (width > limit || height > limit || width * height > limit) failTooLarge(width, height);
}

}  // namespace unveil
