#include "jpeg_format.h"

#include <string>

#include "jpeg_metadata.h"
#include "jpeg_reader.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".jpg", ".jpeg"};

// Enough first bytes for the frame header: a camera's file keeps it after
// its EXIF block and thumbnail, within 64 KiB.
constexpr std::size_t kBytesToPeek = 256 * 1024;

}  // namespace

JpegFormat::JpegFormat(const JpegEncoderSettings& settings) : settings_(settings) {}

std::string_view JpegFormat::name() const {
  return "JPEG";
}

std::span<const std::string_view> JpegFormat::extensions() const {
  return kExtensions;
}

bool JpegFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  // The start-of-image marker.
  return firstBytes.size() >= 2 && firstBytes[0] == 0xFF && firstBytes[1] == 0xD8;
}

bool JpegFormat::writes(MetadataKind kind) const {
  return kind != MetadataKind::Text && kind != MetadataKind::UnicodeText;
}

std::optional<std::string> JpegFormat::whyLeftOut(const MetadataItem& item) const {
  if (!item.jpegSegments.empty() || item.kind == MetadataKind::IccProfile)
    return PictureFormat::whyLeftOut(item);
  const std::size_t payload = jpegPayloadBytes(item);
  if (payload > kLargestJpegPayload)
    return "too long for one JPEG segment (" + std::to_string(payload) + " bytes, " +
           std::to_string(kLargestJpegPayload) + " at most)";
  return PictureFormat::whyLeftOut(item);
}

std::unique_ptr<PictureReader> JpegFormat::openReader(ByteSource source) const {
  return std::make_unique<JpegReader>(std::move(source));
}

std::unique_ptr<PictureWriter> JpegFormat::openWriter(ByteSink& destination, std::int32_t width,
                                                      std::int32_t height, const BandLayout& layout,
                                                      const PictureMetadata& metadata) const {
  return std::make_unique<JpegWriter>(destination, width, height, layout, metadata, settings_);
}

std::optional<PictureHeader> JpegFormat::peekHeader(ByteSource source) const {
  const std::vector<std::uint8_t> firstBytes = firstBytesOf(source, kBytesToPeek);
  const auto bigEndian16 = [&](std::size_t at) {
    return static_cast<std::int32_t>(firstBytes[at] << 8 | firstBytes[at + 1]);
  };
  if (!recognises(firstBytes)) return std::nullopt;
  // The marker segments up to the frame header, each FF, its code and its
  // length (which counts itself).
  std::size_t at = 2;
  while (at + 4 <= firstBytes.size()) {
    if (firstBytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = firstBytes[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    // SOF0 … SOF15, apart from DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      at += 2 + static_cast<std::size_t>(bigEndian16(at + 2));
      continue;
    }
    if (at + 10 > firstBytes.size()) return std::nullopt;
    PictureHeader header;
    header.height = bigEndian16(at + 5);
    header.width = bigEndian16(at + 7);
    const int components = firstBytes[at + 9];
    header.layout.colourChannels = components == 1 ? 1 : 3;
    // A progressive file: libjpeg's coefficients of the whole picture, two
    // bytes each, at most one a sample of every component.
    const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    constexpr std::uint64_t kLibjpegBuffers = 1 << 20;
    header.readerBytes =
        kLibjpegBuffers +
        (progressive ? std::uint64_t{2} * components * static_cast<std::uint64_t>(header.width) *
                           static_cast<std::uint64_t>(header.height)
                     : 0);
    return header;
  }
  return std::nullopt;
}

std::unique_ptr<PictureFormat> JpegFormat::atQuality(int quality) const {
  JpegEncoderSettings settings = settings_;
  settings.quality = quality;
  return std::make_unique<JpegFormat>(settings);
}

const PictureFormat& jpegFormat() {
  static const JpegFormat format;
  return format;
}

}  // namespace unveil
