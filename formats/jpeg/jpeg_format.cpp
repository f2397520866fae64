#include "jpeg_format.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <limits>
#include <string>

#include "full_precision_decode.h"
#include "jpeg_metadata.h"
#include "jpeg_reader.h"
#include "jpeg_writer.h"

namespace unveil {
namespace {

class JpegFormat final : public PictureFormat {
 public:
  explicit JpegFormat(const JpegEncoderSettings& settings = {}) : settings_(settings) {}

  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  bool writes(MetadataKind kind) const override;
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;
  bool lossy() const override { return true; }

  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

 private:
  std::unique_ptr<PictureReader> openHeader(ByteSource source) const override;
  // From the frame header, within the file's first 256 KiB.
  std::optional<PictureHeader> readHeader(ByteSource source) const override;
  std::unique_ptr<PictureReader> openFullDepthHeader(ByteSource source) const override;
  std::optional<PictureHeader> readFullDepthHeader(ByteSource source) const override;

  JpegEncoderSettings settings_;
};

constexpr std::string_view kExtensions[] = {".jpg", ".jpeg"};

// The most segments walked to the frame header: a camera's file has about
// ten before it, an editor's a few dozen.
constexpr int kMostSegmentsPeeked = 4096;

// Up to `count` bytes from `offset`, fewer at the end; none where the
// stream cannot be positioned (a pipe).
std::vector<std::uint8_t> bytesAt(ByteSource& source, std::uint64_t offset, std::size_t count) {
  if (!source.file) {
    if (offset >= source.memory.size()) return {};
    const std::span<const std::uint8_t> rest = source.memory.subspan(offset);
    const std::span<const std::uint8_t> bytes = rest.first(std::min(count, rest.size()));
    return {bytes.begin(), bytes.end()};
  }
  if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
      fseeko(source.file.get(), static_cast<off_t>(offset), SEEK_SET) != 0)
    return {};
  return firstBytesOf(source, count);
}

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

std::unique_ptr<PictureReader> JpegFormat::openHeader(ByteSource source) const {
  return std::make_unique<JpegReader>(std::move(source));
}

std::unique_ptr<PictureReader> JpegFormat::openFullDepthHeader(ByteSource source) const {
  return std::make_unique<JpegReader>(std::move(source), ReadDepth::Full);
}

std::unique_ptr<PictureWriter> JpegFormat::openWriter(ByteSink& destination, std::int32_t width,
                                                      std::int32_t height, const BandLayout& layout,
                                                      const PictureMetadata& metadata) const {
  return std::make_unique<JpegWriter>(destination, width, height, layout, metadata, settings_);
}

// What a file's reader holds besides its rows, from the frame header's
// fields: `frame` from its marker's FF on, at least 10 bytes, and with the
// components' fields for the full depth.
std::optional<PictureHeader> headerOfFrame(const std::vector<std::uint8_t>& frame,
                                           std::uint64_t metadataBytes, ReadDepth depth) {
  const auto bigEndian16 = [&](std::size_t offset) {
    return static_cast<std::int32_t>(frame[offset] << 8 | frame[offset + 1]);
  };
  const std::uint8_t marker = frame[1];
  PictureHeader header;
  header.height = bigEndian16(5);
  header.width = bigEndian16(7);
  const int components = frame[9];
  header.layout.colourChannels = components == 1 ? 1 : 3;
  const auto width = static_cast<std::uint64_t>(header.width);
  const auto height = static_cast<std::uint64_t>(header.height);
  constexpr std::uint64_t kLibjpegBuffers = 1 << 20;
  header.readerBytes = kLibjpegBuffers + kMetadataCopies * metadataBytes;
  if (depth == ReadDepth::Stored) {
    // A progressive file: libjpeg's coefficients of the whole picture, two
    // bytes each, at most one a sample of every component.
    const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    if (progressive) header.readerBytes += std::uint64_t{2} * components * width * height;
    return header;
  }
  // Every file's coefficients, two bytes each, in whole blocks of whole
  // groups of blocks, and the bands the decode makes.
  if (frame.size() < 10 + 3 * std::size_t(components)) return std::nullopt;
  header.layout.bits = 16;
  int largestAcross = 1;
  int largestDown = 1;
  for (int index = 0; index < components; ++index) {
    const std::uint8_t sampling = frame[11 + 3 * std::size_t(index)];
    largestAcross = std::max(largestAcross, sampling >> 4);
    largestDown = std::max(largestDown, sampling & 15);
  }
  std::vector<SamplingFactors> factors;
  for (int index = 0; index < components; ++index) {
    const std::uint8_t sampling = frame[11 + 3 * std::size_t(index)];
    const int across = std::max(sampling >> 4, 1);
    const int down = std::max(sampling & 15, 1);
    const auto blocksAlong = [](std::uint64_t side, int factor, int largest) {
      const std::uint64_t blocks = (side * std::uint64_t(factor) + 8 * largest - 1) / (8 * largest);
      return (blocks + std::uint64_t(factor) - 1) / std::uint64_t(factor) * std::uint64_t(factor);
    };
    header.readerBytes += std::uint64_t{2} * 64 * blocksAlong(width, across, largestAcross) *
                          blocksAlong(height, down, largestDown);
    factors.push_back({std::max(largestAcross / across, 1), std::max(largestDown / down, 1)});
  }
  header.readerBytes +=
      FullPrecisionPicture::bandBytes(header.width, kFullPrecisionBandRows, factors) +
      header.layout.rowBytes(header.width) * kFullPrecisionBandRows;
  return header;
}

// The frame header's fields, however far into the file it lies, and the
// metadata segments passed on the way, which the reader keeps.
std::optional<PictureHeader> peekFrame(ByteSource& source, ReadDepth depth) {
  std::uint64_t at = 2;
  std::uint64_t metadataBytes = 0;
  for (int segment = 0; segment < kMostSegmentsPeeked; ++segment) {
    // FF, the marker's code, its length (which counts itself), and for a
    // frame its fields: at most 255 components of 3 bytes.
    const std::vector<std::uint8_t> bytes = bytesAt(source, at, 10 + 3 * 255);
    if (bytes.size() < 4 || bytes[0] != 0xFF) return std::nullopt;
    const auto bigEndian16 = [&](std::size_t offset) {
      return static_cast<std::int32_t>(bytes[offset] << 8 | bytes[offset + 1]);
    };
    const std::uint8_t marker = bytes[1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    // SOF0 … SOF15, apart from DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      const bool metadata =
          std::find(std::begin(kJpegMetadataMarkers), std::end(kJpegMetadataMarkers), marker) !=
          std::end(kJpegMetadataMarkers);
      if (metadata && bigEndian16(2) >= 2)
        metadataBytes =
            std::min<std::uint64_t>(metadataBytes + bigEndian16(2) - 2, kJpegMetadataBytes);
      at += 2 + static_cast<std::uint64_t>(bigEndian16(2));
      continue;
    }
    if (bytes.size() < 10) return std::nullopt;
    return headerOfFrame(bytes, metadataBytes, depth);
  }
  return std::nullopt;
}

std::optional<PictureHeader> JpegFormat::readHeader(ByteSource source) const {
  if (!recognises(bytesAt(source, 0, 2))) return std::nullopt;
  return peekFrame(source, ReadDepth::Stored);
}

std::optional<PictureHeader> JpegFormat::readFullDepthHeader(ByteSource source) const {
  if (!recognises(bytesAt(source, 0, 2))) return std::nullopt;
  return peekFrame(source, ReadDepth::Full);
}

std::unique_ptr<PictureFormat> JpegFormat::atQuality(int quality) const {
  JpegEncoderSettings settings = settings_;
  settings.quality = quality;
  return std::make_unique<JpegFormat>(settings);
}

}  // namespace

const PictureFormat& jpegFormat() {
  static const JpegFormat format;
  return format;
}

}  // namespace unveil
