#pragma once

// JPEG decoding a band of rows at a time, from memory or from a file read
// through a stdio stream, so that a large picture never has to be whole in
// memory: a baseline file costs libjpeg a few rows of buffers; a progressive
// (multi-scan) file costs libjpeg's coefficient buffer of the whole picture,
// filled when the decoder is constructed.
//
// The settings are decodeJpeg's, which is built on this decoder:
// floating-point IDCT, fancy upsampling, block smoothing, full size. Three
// components give direct colour, one component a grey palette of libjpeg's
// 236-grey colour map (Floyd-Steinberg, one pass), four components direct
// colour with R = C × K div 255, G = M × K div 255, B = Y × K div 255 from the
// bytes as stored. Warnings are ignored, so a truncated file decodes to its
// end as libjpeg completes it.
//
// Failures: a fatal libjpeg error throws JpegFailure with its code (42 for an
// empty input, 27 for two or more than four components), except that libjpeg
// running out of memory throws std::bad_alloc as any allocation would;
// JpegTooManyScansFailure for a file of more than 100 scans (fewer for a
// picture of more than 32 megapixels, in proportion, down to 20), checked as
// the scans come;
// PictureTooLargeFailure for a header past Picture's limit, checked before
// libjpeg allocates its buffers; a file that cannot be opened or read throws
// readWholeFile's cannotOpenFailure. After a failure in readRows the decoder
// only throws the same failure again.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "packed_color.h"
#include "picture.h"
#include "picture_format.h"

namespace unveil {

class JpegRowDecoder final : public PictureReader {
 public:
  // Reads the header and starts decompressing. The bytes must stay alive and
  // unchanged while the decoder is in use.
  explicit JpegRowDecoder(std::span<const std::uint8_t> data);
  explicit JpegRowDecoder(std::vector<std::uint8_t>&& temporary) = delete;
  // Reads the stream in pieces as the rows are asked for; the path names it
  // in messages.
  JpegRowDecoder(StdioFile file, const std::string& path);

  ~JpegRowDecoder() override;
  JpegRowDecoder(JpegRowDecoder&&) noexcept;
  JpegRowDecoder& operator=(JpegRowDecoder&&) noexcept;

  std::int32_t width() const override;
  std::int32_t height() const override;
  PictureKind kind() const override;
  // The 236 greys of a grey palette picture; empty for direct colour.
  const std::vector<PackedColor>& palette() const override;
  // What jpeg_metadata.h reads from the header's segments.
  const PictureMetadata& metadata() const override;
  // The rows read so far, which is the index of the next row.
  std::int32_t rowsRead() const;

  // Fills the next min(maximumRows, rows left) rows, rowBytes() apart, in
  // Picture's row layout, and returns how many; 0 once every row is read.
  // maximumRows is at least 1. With the last row libjpeg finishes the
  // datastream.
  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override;

 private:
  struct State;

  std::unique_ptr<State> state_;
};

}  // namespace unveil
