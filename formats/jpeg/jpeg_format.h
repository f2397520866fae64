#pragma once

// JPEG as a PictureFormat, over JpegRowDecoder and JpegRowEncoder (see their
// headers for the settings, conversions and failures). Files are recognised
// by the start-of-image marker; the registry also hands JPEG every file no
// format recognises, so that its decoder says what is wrong with it
// ("JPEG エラー #53" for a file of another kind), as the window's load does.
// Output names: .jpg and .jpeg.
//
// The writer takes direct colour rows as they are and a grey palette
// picture's rows as their greys, R = G = B. Metadata is read and written as
// jpeg_metadata.h says; with none, the file is the window's save.

#include "jpeg_row_encoder.h"
#include "picture_format.h"

namespace unveil {

class JpegFormat final : public PictureFormat {
 public:
  explicit JpegFormat(const JpegEncoderSettings& settings = {});

  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  bool writes(MetadataKind kind) const override;

  std::unique_ptr<PictureReader> openReader(std::span<const std::uint8_t> bytes) const override;
  std::unique_ptr<PictureReader> openReader(StdioFile file, const std::string& path) const override;
  using PictureFormat::openReader;

  std::unique_ptr<PictureWriter> openWriter(FileReplacement& destination, std::int32_t width,
                                            std::int32_t height, PictureKind kind,
                                            const std::vector<PackedColor>& palette,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureWriter> openWriter(std::vector<std::uint8_t>& destination,
                                            std::int32_t width, std::int32_t height,
                                            PictureKind kind,
                                            const std::vector<PackedColor>& palette,
                                            const PictureMetadata& metadata) const override;

  std::optional<PictureHeader> peekHeader(std::span<const std::uint8_t> firstBytes) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

 private:
  JpegEncoderSettings settings_;
};

// The registry's JPEG format: quality 100, as the window saves.
const PictureFormat& jpegFormat();

}  // namespace unveil
