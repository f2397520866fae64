#pragma once

// Lossless PNG as a PictureFormat, through libpng. Files are recognised by
// the eight-byte PNG signature; output names: .png.
//
// Reading accepts every PNG colour type at 1 to 16 bits. readSamples gives
// the samples as stored (grey or RGB, alpha kept, 8 or 16 bits; palette
// files as 8-bit RGB, tRNS ignored). readRows gives the picture model's
// rows: alpha is dropped (the stored colour is kept, not blended), 16-bit
// samples are scaled to 8 bits with rounding, palette files become direct colour, and grey files
// (with or without alpha) become a grey palette picture of the 256 greys
// 0..255 with each pixel's grey as its index, so that, like a greyscale
// JPEG, the picture stays grey through the inversions. Colour-space chunks
// (gAMA, cHRM, sRGB, iCCP) do not change the samples, which are taken as
// stored.
//
// Metadata (picture_metadata.h): the iCCP profile, eXIf, the texts (iTXt
// XML:com.adobe.xmp as XMP) and pHYs before the image data are read, and
// written back in the same chunks; texts over 1024 bytes are written
// compressed, XMP never. IPTC, comments and extended XMP have no PNG chunk
// here and are left out. Rows come
// one at a time from libpng, except from an interlaced file, whose passes
// cover the whole picture: it is read whole at the first readRows.
//
// Writing stores a direct-colour picture as 8-bit RGB and a grey palette
// picture as its greys in 8-bit grey (samples: as given, 8 or 16 bits, with
// the same metadata chunks),
// non-interlaced, every row with the Up filter and deflate's Huffman-only
// strategy (fast on photographs' grain), so a written file reads back pixel
// for pixel equal.
//
// Failures: a file libpng refuses (damaged, truncated) throws PngFailure;
// a header past Picture's limit throws PictureTooLargeFailure before the
// pixels are allocated; a file that cannot be opened or read throws
// cannotOpenFailure, one that cannot be written cannotCreateFailure.

#include <cstdint>
#include <span>
#include <vector>

#include "failure.h"
#include "picture.h"
#include "picture_format.h"

namespace unveil {

// A PNG file that libpng refuses, "PNG エラー: <libpng's reason>".
class PngFailure : public Failure {
 public:
  using Failure::Failure;
};

class PngFormat final : public PictureFormat {
 public:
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

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  // Grey, grey with alpha, RGB or RGBA at 8 or 16 bits, as given.
  std::unique_ptr<SampleWriter> openSampleWriter(FileReplacement& destination, std::int32_t width,
                                                 std::int32_t height, const SampleLayout& layout,
                                                 const PictureMetadata& metadata) const override;
};

const PictureFormat& pngFormat();

// The whole picture from memory and to memory, pngFormat()'s decode and
// encode.
Picture decodePng(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> encodePng(const Picture& picture);

}  // namespace unveil
