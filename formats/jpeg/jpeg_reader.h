#pragma once

// JPEG decoding a band of rows at a time, from memory or from a file read
// through a stdio stream (byte_source.h), so that a large picture never has
// to be whole in memory: a baseline file costs libjpeg a few rows of buffers; a progressive
// (multi-scan) file costs libjpeg's coefficient buffer of the whole picture,
// filled when the decoder is constructed.
//
// The settings are the window's: floating-point IDCT, fancy upsampling,
// block smoothing, full size. Three components give 8-bit R, G, B rows, one
// component rows of indexes into a palette of libjpeg's 236-grey colour map
// (Floyd-Steinberg, one pass), as the picture model's grey palette pictures
// hold them, and four components R, G, B with R = C × K div 255,
// G = M × K div 255, B = Y × K div 255 from the bytes as stored. Warnings are ignored, so a
// truncated file decodes to its end as libjpeg completes it.
//
// With ReadDepth::Full the rows are instead the picture decoded from its
// coefficients in floating point, 16-bit R, G, B or grey without a palette
// (full_precision_decode.h): the whole file's coefficients are read when
// decoding starts, progressive or not, and held to the last row. Two or
// more than four components fail as above; a component whose sampling
// factor does not divide the largest fails as libjpeg's own upsampling does
// (JERR_FRACT_SAMPLE_NOTIMPL).
//
// Failures: a fatal libjpeg error throws JpegFailure with its code (42 for an
// empty input, 27 for two or more than four components), except that libjpeg
// running out of memory throws std::bad_alloc as any allocation would;
// JpegTooManyScansFailure for a file of more than 100 scans (fewer for a
// picture of more than 32 megapixels, in proportion, down to 20), checked as
// the scans come;
// a stream that cannot be read throws
// cannotOpenFailure with its path. After a failure in readRows the decoder
// only throws the same failure again.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jpeg_failure.h"
#include "picture_format.h"

namespace unveil {

// Opened through jpegFormat().openReader, which judges the header's size
// before libjpeg allocates its buffers for the picture.
class JpegReader final : public PictureReader {
 public:
  // Reads the header and the metadata segments before it.
  explicit JpegReader(ByteSource source, ReadDepth depth = ReadDepth::Stored);

  ~JpegReader() override;
  JpegReader(JpegReader&&) noexcept;
  JpegReader& operator=(JpegReader&&) noexcept;

  std::int32_t width() const override;
  std::int32_t height() const override;
  // 8-bit R, G, B, or grey with the palette of 236 greys; at full depth
  // 16-bit R, G, B or grey.
  const BandLayout& layout() const override;
  // 8, also at full depth.
  int storedBits() const override;
  // What jpeg_metadata.h reads from the header's segments.
  const PictureMetadata& metadata() const override;
  std::int32_t lossyBlockSize() const override { return 8; }
  // The rows read so far, which is the index of the next row.
  std::int32_t rowsRead() const;

  // With the last row libjpeg finishes the datastream.
  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override;

 private:
  // Starts decompressing: libjpeg's buffers, and a multi-scan file read
  // whole.
  void startDecoding() override;

  struct State;

  std::unique_ptr<State> state_;
};

}  // namespace unveil
