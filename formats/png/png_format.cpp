#include "png_format.h"

#include <png.h>

#include <algorithm>

#include "png_reader.h"
#include "png_writer.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".png"};

}  // namespace

std::string_view PngFormat::name() const {
  return "PNG";
}

std::span<const std::string_view> PngFormat::extensions() const {
  return kExtensions;
}

bool PngFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  constexpr std::size_t kSignatureSize = 8;
  return firstBytes.size() >= kSignatureSize &&
         png_sig_cmp(firstBytes.data(), 0, kSignatureSize) == 0;
}

bool PngFormat::writes(MetadataKind kind) const {
  return kind == MetadataKind::Exif || kind == MetadataKind::Xmp ||
         kind == MetadataKind::IccProfile || kind == MetadataKind::Text ||
         kind == MetadataKind::UnicodeText;
}

std::unique_ptr<PictureReader> PngFormat::openReader(ByteSource source) const {
  return openPngReader(std::move(source));
}

std::unique_ptr<PictureWriter> PngFormat::openWriter(ByteSink& destination, std::int32_t width,
                                                     std::int32_t height, const BandLayout& layout,
                                                     const PictureMetadata& metadata) const {
  return openPngWriter(destination, width, height, layout, metadata);
}

std::optional<PictureHeader> PngFormat::peekHeader(ByteSource source) const {
  // The signature, then IHDR: its length and name, width, height, bit
  // depth, colour type, compression, filter and interlace method.
  constexpr std::size_t kHeaderEnd = 29;
  const std::vector<std::uint8_t> firstBytes = firstBytesOf(source, kHeaderEnd);
  if (!recognises(firstBytes) || firstBytes.size() < kHeaderEnd) return std::nullopt;
  const auto bigEndian32 = [&](std::size_t at) {
    return std::uint32_t{firstBytes[at]} << 24 | std::uint32_t{firstBytes[at + 1]} << 16 |
           std::uint32_t{firstBytes[at + 2]} << 8 | firstBytes[at + 3];
  };
  const std::uint32_t width = bigEndian32(16);
  const std::uint32_t height = bigEndian32(20);
  if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  const int depth = firstBytes[24];
  const int colourType = firstBytes[25];
  PictureHeader header;
  header.width = static_cast<std::int32_t>(width);
  header.height = static_cast<std::int32_t>(height);
  header.layout.colourChannels = (colourType & PNG_COLOR_MASK_COLOR) != 0 ? 3 : 1;
  header.layout.alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0;
  header.layout.bits = depth == 16 ? 16 : 8;
  // An interlaced file is read whole: every row as libpng gives it.
  header.readerBytes = firstBytes[28] != PNG_INTERLACE_NONE
                           ? header.layout.rowBytes(header.width) * std::uint64_t{height}
                           : std::uint64_t{width} * 8;
  return header;
}

std::unique_ptr<PictureFormat> PngFormat::atQuality(int) const {
  return std::make_unique<PngFormat>(*this);
}

const PictureFormat& pngFormat() {
  static const PngFormat format;
  return format;
}

}  // namespace unveil
