#include "png_format.h"

#include <png.h>

#include "png_profile_check.h"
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

std::optional<std::string> PngFormat::whyLeftOut(const MetadataItem& item) const {
  if (item.kind != MetadataKind::IccProfile || item.bytes.empty())
    return PictureFormat::whyLeftOut(item);
  const std::optional<std::string> why = whyPngRefusesProfile(profileAsPngHoldsIt(item.bytes));
  if (why) return "libpng refuses it (" + *why + ")";
  return std::nullopt;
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
  return peekPngHeader(std::move(source));
}

std::unique_ptr<PictureFormat> PngFormat::atQuality(int) const {
  return std::make_unique<PngFormat>(*this);
}

const PictureFormat& pngFormat() {
  static const PngFormat format;
  return format;
}

}  // namespace unveil
