#pragma once

// JPEG encoding a band of rows at a time into a ByteSink (a file, a pipe,
// memory), so that a large picture never has to be whole in memory (libjpeg
// keeps a few rows for the 4:2:0 sampling).
//
// The settings are the window's save: R, G, B input (grey rows expanded to
// R = G = B), libjpeg defaults, floating-point DCT, quality 100 (or the one
// given) with baseline forced, JFIF 1.01 with density unit 0 at 1:1, YCbCr
// 4:2:0, standard Huffman tables, no restart markers and no other markers
// unless metadata is given (jpeg_metadata.h). Rows are given top to bottom.
//
// A fatal libjpeg error throws JpegFailure with its code, for instance 67
// when finish() comes before the last row; a failing write throws the
// sink's own failure (a file's cannotCreateFailure); libjpeg running out of
// memory throws std::bad_alloc; a quality outside 1 to 100 or a layout other
// than 8-bit grey or R, G, B without alpha is std::invalid_argument. After
// any failure the writer only throws the same failure again.

#include <cstdint>
#include <memory>

#include "jpeg_failure.h"
#include "picture_format.h"

namespace unveil {

struct JpegEncoderSettings {
  // libjpeg's quality scale, 1 to 100, for the standard quantisation tables;
  // 100 makes every entry 1, as the window saves.
  int quality = 100;
};

class JpegWriter final : public PictureWriter {
 public:
  // Writes the header and the metadata (which need not outlive the call).
  JpegWriter(ByteSink& destination, std::int32_t width, std::int32_t height,
             const BandLayout& layout, const PictureMetadata& metadata,
             const JpegEncoderSettings& settings = {});
  ~JpegWriter() override;

  std::int32_t rowsWritten() const;

  void writeRows(const std::uint8_t* rows, std::int32_t count) override;
  // Completes the datastream and hands the rest of it to the sink.
  void finish() override;

 private:
  struct State;

  std::unique_ptr<State> state_;
};

}  // namespace unveil
