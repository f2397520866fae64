/*
 * Connects TIFF to the PictureFormat interface as a thin adapter that adds no data of its own. A
 * source is recognised from its first four bytes alone; reading, peeking and writing are passed
 * straight on to openTiffReader, peekTiffHeader and openTiffWriter, which do the work with
 * libtiff. Callers reach the class through tiffFormat, which hands out one shared constant object
 * as the base type.
 */
#include "tiff_format.h"

#include <string>

#include "exif_block.h"
#include "tiff_reader.h"
#include "tiff_writer.h"

namespace unveil {
namespace {

// Static storage, so the span that extensions() returns stays valid after the call.
constexpr std::string_view kExtensions[] = {".tif", ".tiff"};

class TiffFormat final : public PictureFormat {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  // EXIF, XMP, IPTC and the ICC profile.
  bool writes(MetadataKind kind) const override;
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  bool writesOnlyToFiles() const override { return true; }
  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

 private:
  std::unique_ptr<PictureReader> openHeader(ByteSource source) const override;
  // Read by libtiff from the first directory, wherever it lies.
  std::optional<PictureHeader> readHeader(ByteSource source) const override;
};

std::string_view TiffFormat::name() const {
  return "TIFF";
}

std::span<const std::string_view> TiffFormat::extensions() const {
  return kExtensions;
}

bool TiffFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  // Guards the four reads below; an empty or shorter source is simply not a TIFF.
  if (firstBytes.size() < 4) return false;
  const std::uint8_t* b = firstBytes.data();
  // Classic TIFF (42) or BigTIFF (43), either byte order.
  const bool little = b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0;
  // Big-endian files store the 16-bit number high byte first, so 42 is 0, 42 here and 42, 0 in the
  // test above.
  const bool big = b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43);
  return little || big;
}

// An EXIF item of exactly kLargestEditableExif bytes still passes; it and the other kinds get the
// base class's answer.
std::optional<std::string> TiffFormat::whyLeftOut(const MetadataItem& item) const {
  // Its directories are laid out for the TIFF through libexif.
  if (item.kind == MetadataKind::Exif && item.bytes.size() > kLargestEditableExif)
    return "more than the " + std::to_string(kLargestEditableExif) +
           " bytes a TIFF's EXIF directories are made of (" + std::to_string(item.bytes.size()) +
           " bytes)";
  return PictureFormat::whyLeftOut(item);
}

bool TiffFormat::writes(MetadataKind kind) const {
  return kind == MetadataKind::Exif || kind == MetadataKind::Xmp || kind == MetadataKind::Iptc ||
         kind == MetadataKind::IccProfile;
}

// The reader checks the header at once and throws on a file it refuses; metadata and row buffers
// wait until decoding starts.
std::unique_ptr<PictureReader> TiffFormat::openHeader(ByteSource source) const {
  return openTiffReader(std::move(source));
}

// A file that cannot be read gives nothing here, where openHeader would throw.
std::optional<PictureHeader> TiffFormat::readHeader(ByteSource source) const {
  return peekTiffHeader(std::move(source));
}

std::unique_ptr<PictureWriter> TiffFormat::openWriter(ByteSink& destination, std::int32_t width,
                                                      std::int32_t height, const BandLayout& layout,
                                                      const PictureMetadata& metadata) const {
  return openTiffWriter(destination, width, height, layout, metadata);
}

// The quality is ignored: the result is a plain copy, owned by the caller.
std::unique_ptr<PictureFormat> TiffFormat::atQuality(int) const {
  return std::make_unique<TiffFormat>(*this);
}

}  // namespace

const PictureFormat& tiffFormat() {
  // Built on the first call and kept until the program ends, so callers may hold on to the
  // reference.
  static const TiffFormat format;
  return format;
}

}  // namespace unveil
