#pragma once

// TIFF as a PictureFormat, through libtiff. Files are recognised by the
// byte order mark and 42 of classic TIFF ("II*\0", "MM\0*"); output names:
// .tif, .tiff.
//
// Reading takes the first picture of a file: grey (min-is-black) or RGB, 8
// or 16 bits per unsigned integer sample, with or without one unassociated
// alpha sample (an extra sample of unspecified meaning counts as one),
// interleaved samples, in strips or tiles, in any compression libtiff
// decodes (none, LZW, Deflate, PackBits among them). Everything else is
// refused with TiffFailure naming what the file holds: palette, CMYK,
// YCbCr, Lab or min-is-white pictures, floating-point, signed or other
// depths of samples, associated (premultiplied) alpha, several extra
// samples, separate planes. Samples come as stored (readSamples), or
// through readRows as the picture model's 8-bit rows, grey as a grey
// palette picture of the 256 greys like a grey PNG. Strips are read a row
// at a time and tiles a row of tiles at a time, never the whole picture.
//
// Writing stores the samples at their depth (8 or 16 bits), grey or RGB,
// alpha as an unassociated alpha sample, interleaved, Deflate-compressed
// with horizontal differencing. libtiff seeks back to finish a file, so the
// output cannot be a pipe.
//
// Metadata (picture_metadata.h), read and written: EXIF (the picture's
// descriptive tags and its EXIF and GPS directories, see tiff_exif.h; the
// two directories are written before the picture, whose directory libtiff
// writes after the last row), XMP (tag XMLPacket), IPTC (Photoshop's
// resources in tag Photoshop, and their IPTC record in tag RichTIFFIPTC; a
// file with the record alone gives it as the resources' one block), the
// ICC profile (tag ICC Profile) and the density as the resolution tags
// (per metre written per centimetre). Comments and texts are not carried.
//
// Failures: a file libtiff refuses throws TiffFailure with libtiff's
// reason; a header past Picture's limit throws PictureTooLargeFailure; a
// file that cannot be opened or read throws cannotOpenFailure, one that
// cannot be written cannotCreateFailure.

#include <cstdint>
#include <span>
#include <vector>

#include "failure.h"
#include "picture_format.h"

namespace unveil {

// "TIFF エラー: <reason>".
class TiffFailure : public Failure {
 public:
  using Failure::Failure;
};

class TiffFormat final : public PictureFormat {
 public:
  std::string_view name() const override;
  std::span<const std::string_view> extensions() const override;
  bool recognises(std::span<const std::uint8_t> firstBytes) const override;
  // EXIF, XMP, IPTC and the ICC profile.
  bool writes(MetadataKind kind) const override;

  std::unique_ptr<PictureReader> openReader(std::span<const std::uint8_t> bytes) const override;
  std::unique_ptr<PictureReader> openReader(StdioFile file, const std::string& path) const override;
  using PictureFormat::openReader;
  bool writesOnlyToFiles() const override { return true; }

  std::unique_ptr<PictureWriter> openWriter(FileReplacement& destination, std::int32_t width,
                                            std::int32_t height, PictureKind kind,
                                            const std::vector<PackedColor>& palette,
                                            const PictureMetadata& metadata) const override;
  std::unique_ptr<PictureWriter> openWriter(std::vector<std::uint8_t>& destination,
                                            std::int32_t width, std::int32_t height,
                                            PictureKind kind,
                                            const std::vector<PackedColor>& palette,
                                            const PictureMetadata& metadata) const override;

  // Read by libtiff from the first bytes; nothing when the first directory
  // lies beyond them (libtiff writes it after the pixels).
  std::optional<PictureHeader> peekHeader(std::span<const std::uint8_t> firstBytes) const override;
  std::unique_ptr<PictureFormat> atQuality(int quality) const override;

  int deepestBits() const override { return 16; }
  bool storesAlpha() const override { return true; }
  std::unique_ptr<SampleWriter> openSampleWriter(FileReplacement& destination, std::int32_t width,
                                                 std::int32_t height, const SampleLayout& layout,
                                                 const PictureMetadata& metadata) const override;
  // The same into memory, for tests and for encode().
  std::unique_ptr<SampleWriter> openSampleWriter(std::vector<std::uint8_t>& destination,
                                                 std::int32_t width, std::int32_t height,
                                                 const SampleLayout& layout,
                                                 const PictureMetadata& metadata) const;
};

const TiffFormat& tiffFormat();

}  // namespace unveil
