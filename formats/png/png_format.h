#pragma once

// Lossless PNG as a PictureFormat, through libpng: files recognised by the
// eight-byte PNG signature; output names: .png. The reader (png_reader.h)
// gives the samples as stored, the writer (png_writer.h) stores grey or
// R, G, B, with or without alpha, at 8 or 16 bits, and the metadata goes
// into the chunks of png_metadata.h.

#include "picture_format.h"

namespace unveil {

class PngFormat final : public PictureFormat {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  bool writes(MetadataKind kind) const override;
  // Also a profile libpng refuses (png_profile_check.h), with its reason.
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;

  std::unique_ptr<PictureReader> openReader(ByteSource source) const override;
  // From the header chunk, which follows the signature.
  std::optional<PictureHeader> peekHeader(ByteSource source) const override;

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  // The PNG standard's rule for iCCP, which libpng enforces by refusing to
  // write another.
  bool holdsOnlyFittingProfiles() const override { return true; }
  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;
};

const PictureFormat& pngFormat();

}  // namespace unveil
