#pragma once

// JPEG as a PictureFormat, over JpegReader and JpegWriter (see their
// headers for the settings, conversions and failures). Files are recognised
// by the start-of-image marker; the registry also hands JPEG every file no
// format recognises, so that its decoder says what is wrong with it
// ("JPEG エラー #53" for a file of another kind), as the window's load does.
// Output names: .jpg and .jpeg.
//
// The writer takes 8-bit R, G, B rows as they are and grey rows as
// R = G = B. Metadata is read and written as jpeg_metadata.h says; with
// none, the file is the window's save.

#include "jpeg_writer.h"
#include "picture_format.h"

namespace unveil {

class JpegFormat final : public PictureFormat {
 public:
  explicit JpegFormat(const JpegEncoderSettings& settings = {});

  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  bool writes(MetadataKind kind) const override;
  std::optional<std::string> whyLeftOut(const MetadataItem& item) const override;

  std::unique_ptr<PictureReader> openReader(ByteSource source) const override;
  // From the frame header, within the file's first 256 KiB.
  std::optional<PictureHeader> peekHeader(ByteSource source) const override;

  std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                            std::int32_t height, const BandLayout& layout,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

 private:
  JpegEncoderSettings settings_;
};

// The registry's JPEG format: quality 100, as the window saves.
const PictureFormat& jpegFormat();

}  // namespace unveil
