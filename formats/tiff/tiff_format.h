#pragma once

// TIFF as a PictureFormat, through libtiff: files recognised by the byte
// order mark and 42 of classic TIFF or 43 of BigTIFF ("II*\0", "MM\0*");
// output names: .tif, .tiff. The reader (tiff_reader.h) takes the first
// picture of grey or R, G, B samples of 8 or 16 bits, the writer
// (tiff_writer.h) stores the same kinds, and the metadata lives in the tags
// of tiff_metadata.h.

#include "picture_format.h"
#include "tiff_stream.h"

namespace unveil {

class TiffFormat final : public PictureFormat {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  // EXIF, XMP, IPTC and the ICC profile.
  bool writes(MetadataKind kind) const override;
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;

  std::unique_ptr<PictureReader> openReader(ByteSource source) const override;
  // Read by libtiff from the first directory, wherever it lies.
  std::optional<PictureHeader> peekHeader(ByteSource source) const override;

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  bool writesOnlyToFiles() const override { return true; }
  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;
};

const TiffFormat& tiffFormat();

}  // namespace unveil
