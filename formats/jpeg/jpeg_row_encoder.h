#pragma once

// JPEG encoding a band of rows at a time, into memory or into a stdio
// stream, so that a large picture never has to be whole in memory (libjpeg
// keeps a few rows for the 4:2:0 sampling).
//
// The settings are encodeJpeg's, which is built on this encoder: RGB input,
// libjpeg defaults, floating-point DCT, quality 100 (or the one given) with
// baseline forced,
// JFIF 1.01 with density unit 0 at 1:1, YCbCr 4:2:0, standard Huffman
// tables, no restart markers and no other markers. Rows are given top to
// bottom, 3 bytes (R, G, B) per pixel.
//
// A fatal libjpeg error throws JpegFailure with its code, for instance 67
// when finish() comes before the last row; libjpeg running out of memory
// throws std::bad_alloc; a quality outside 1 to 100 is
// std::invalid_argument. After any failure the encoder
// only throws the same failure again.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>

namespace unveil {

class FileReplacement;
struct PictureMetadata;

struct JpegEncoderSettings {
  // libjpeg's quality scale, 1 to 100, for the standard quantisation tables;
  // 100 makes every entry 1, as the window saves.
  int quality = 100;
  // Written with the header (jpeg_metadata.h), so it need only outlive the
  // encoder's constructor; null writes none, as the window saves.
  const PictureMetadata* metadata = nullptr;
};

class JpegRowEncoder {
 public:
  // Gathers the datastream in memory; bytes() has it after finish().
  JpegRowEncoder(std::int32_t width, std::int32_t height, const JpegEncoderSettings& settings = {});
  // Writes through the stream (jpeg_stdio_dest), which stays open and the
  // caller's. A failing write throws JpegFailure(37), libjpeg's "output file
  // write error".
  JpegRowEncoder(std::int32_t width, std::int32_t height, std::FILE* destination,
                 const JpegEncoderSettings& settings = {});
  // Writes into the replacement's stream; a failing write (a full disk)
  // throws the replacement's cannotCreateFailure with the system's reason.
  // The replacement outlives the encoder; committing it is the caller's step
  // after finish().
  JpegRowEncoder(std::int32_t width, std::int32_t height, FileReplacement& destination,
                 const JpegEncoderSettings& settings = {});

  ~JpegRowEncoder();
  JpegRowEncoder(JpegRowEncoder&&) noexcept;
  JpegRowEncoder& operator=(JpegRowEncoder&&) noexcept;

  std::int32_t width() const;
  std::int32_t height() const;
  std::int32_t rowsWritten() const;

  // The next rows, 3 × width bytes each, one after another. More rows than
  // the picture has left is std::invalid_argument.
  void writeRows(const std::uint8_t* rgbRows, std::int32_t rows);
  // Completes the datastream and flushes it to the destination.
  void finish();

  // The whole datastream of an encoder into memory, once finished.
  std::span<const std::uint8_t> bytes() const;

 private:
  struct State;

  std::unique_ptr<State> state_;
};

}  // namespace unveil
