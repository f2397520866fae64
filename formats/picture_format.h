#pragma once

// The interface every picture file format implements: a reader that gives a
// picture's rows band by band, a writer that takes them band by band, and the
// format itself, which recognises its files by their first bytes, names the
// extensions it is chosen by for output, and opens readers and writers.
// Whole-picture decoding and encoding are the reader and the writer run over
// the whole picture, so settings, conversions and failures are the same
// either way.
//
// Rows are in Picture's row layout (see picture.h): 3 bytes R, G, B per pixel
// for direct colour, one palette index per pixel for a grey palette picture.
// Pictures of 16 bits or with alpha also travel as samples (sample_rows.h):
// a reader gives them as stored, and a format that keeps them has a sample
// writer that takes them; every other format takes their 8-bit colour.
// A new format is one file pair implementing PictureFormat and one row in
// format_registry.cpp; callers choose formats through the registry and never
// name one.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "file_io.h"
#include "packed_color.h"
#include "picture.h"
#include "picture_metadata.h"
#include "sample_rows.h"

namespace unveil {

// What a file's header says, read without decoding, so that a batch can
// tell what a file will need before it starts.
struct PictureHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  PictureKind kind = PictureKind::DirectColour;
  // What the format's reader holds beyond the rows asked of it: the whole
  // picture for a file whose rows cannot come in order (a progressive JPEG,
  // an interlaced PNG), else a few rows.
  std::uint64_t readerBytes = 0;
};

class PictureReader {
 public:
  virtual ~PictureReader() = default;

  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  virtual PictureKind kind() const = 0;
  // The greys of a grey palette picture; empty for direct colour.
  virtual const std::vector<PackedColor>& palette() const = 0;
  // What the file carries besides its pixels, as far as the format knows
  // (see picture_metadata.h), read with the header.
  virtual const PictureMetadata& metadata() const = 0;
  // As in Picture: 3 (R, G, B) for direct colour, 1 (palette index) for grey.
  std::size_t bytesPerPixel() const { return kind() == PictureKind::DirectColour ? 3 : 1; }
  std::size_t rowBytes() const { return static_cast<std::size_t>(width()) * bytesPerPixel(); }

  // Fills the next min(maximumRows, rows left) rows, rowBytes() apart, and
  // returns how many; 0 once every row is read. maximumRows is at least 1.
  // After a failure the reader only throws the same failure again.
  virtual std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) = 0;

  // The samples as the file stores them. By default those of the row
  // layout: 8 bits, no alpha.
  virtual SampleLayout sampleLayout() const;
  // readRows as samples in sampleLayout(), width() × samplesPerPixel()
  // apart. One reader is read either by rows or by samples, never both.
  virtual std::int32_t readSamples(std::uint16_t* destination, std::int32_t maximumRows);

 protected:
  PictureReader() = default;
  PictureReader(const PictureReader&) = default;
  PictureReader(PictureReader&&) = default;
  PictureReader& operator=(const PictureReader&) = default;
  PictureReader& operator=(PictureReader&&) = default;
};

// A blank picture of the reader's width, kind and palette, `rows` rows high,
// for the reader to fill.
Picture pictureForRowsOf(const PictureReader& reader, std::int32_t rows);

// Every row the reader has left, as one picture.
Picture readWholePicture(PictureReader& reader);

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // The next `count` rows, in the row layout of the kind the writer was
  // opened for, one after another. More rows than the picture has left is
  // std::invalid_argument.
  virtual void writeRows(const std::uint8_t* rows, std::int32_t count) = 0;
  // Completes the file after the last row; written into a FileReplacement,
  // committing it is the caller's step after this.
  virtual void finish() = 0;

 protected:
  PictureWriter() = default;
};

// Takes samples as PictureWriter takes rows.
class SampleWriter {
 public:
  virtual ~SampleWriter() = default;
  SampleWriter(const SampleWriter&) = delete;
  SampleWriter& operator=(const SampleWriter&) = delete;

  // The next `count` rows of samples in the layout the writer was opened
  // for.
  virtual void writeSamples(const std::uint16_t* rows, std::int32_t count) = 0;
  virtual void finish() = 0;

 protected:
  SampleWriter() = default;
};

class PictureFormat {
 public:
  virtual ~PictureFormat() = default;

  // "JPEG", "PNG".
  virtual std::string_view name() const = 0;
  // The output names this format is chosen by, lower case with the dot
  // (".jpg"); a name matches in any mix of cases.
  virtual std::span<const std::string_view> extensions() const = 0;
  // True when the data (the file's first bytes, at least
  // kBytesToRecognise of them when the file is that long) begin as this
  // format's files do.
  virtual bool recognises(std::span<const std::uint8_t> firstBytes) const = 0;
  // Whether its writer stores metadata items of this kind (the table in
  // picture_metadata.h); the others are left out.
  virtual bool writes(MetadataKind kind) const = 0;

  // Reads the header. The bytes must stay alive and unchanged while the
  // reader is in use.
  virtual std::unique_ptr<PictureReader> openReader(std::span<const std::uint8_t> bytes) const = 0;
  // Reads the stream from its start in pieces as the rows are asked for; a
  // read error throws cannotOpenFailure with the path.
  virtual std::unique_ptr<PictureReader> openReader(StdioFile file,
                                                    const std::string& path) const = 0;
  // The same from the named file; one that cannot be opened throws
  // cannotOpenFailure.
  std::unique_ptr<PictureReader> openReader(const std::string& path) const;

  // A width × height picture of this kind and palette (the palette only for
  // a grey palette picture), into the replacement's new file, with the
  // metadata items this format has a place for (written with the header, so
  // the metadata need not outlive the call); a failing write throws the
  // replacement's cannotCreateFailure. The replacement outlives the writer.
  virtual std::unique_ptr<PictureWriter> openWriter(FileReplacement& destination,
                                                    std::int32_t width, std::int32_t height,
                                                    PictureKind kind,
                                                    const std::vector<PackedColor>& palette,
                                                    const PictureMetadata& metadata) const = 0;
  // The same into memory: `destination` holds the whole file once the
  // writer finished, and outlives the writer.
  virtual std::unique_ptr<PictureWriter> openWriter(std::vector<std::uint8_t>& destination,
                                                    std::int32_t width, std::int32_t height,
                                                    PictureKind kind,
                                                    const std::vector<PackedColor>& palette,
                                                    const PictureMetadata& metadata) const = 0;

  // The header of a file of this format from its first bytes (as many as
  // kBytesToPeek, or the whole file when shorter); nothing when they hold no
  // header this format can read, for the reader to report.
  virtual std::optional<PictureHeader> peekHeader(
      std::span<const std::uint8_t> firstBytes) const = 0;

  // This format writing at the given quality, 1 to 100 (100 as the window
  // saves); a lossless format writes the same at every quality.
  virtual std::unique_ptr<PictureFormat> atQuality(int quality) const = 0;

  // Whether its writer must go back in the file it writes, so that it cannot
  // write to a pipe or to standard output.
  virtual bool writesOnlyToFiles() const { return false; }

  // The deepest samples the format stores (8 or 16), and whether it
  // stores alpha.
  virtual int deepestBits() const { return 8; }
  virtual bool storesAlpha() const { return false; }
  // A writer of samples in `layout`, whose bits must not exceed
  // deepestBits(), with the metadata as openWriter takes it. By default the
  // format's writer of the row layout (grey as a grey palette picture),
  // given the colour samples, alpha dropped.
  virtual std::unique_ptr<SampleWriter> openSampleWriter(FileReplacement& destination,
                                                         std::int32_t width, std::int32_t height,
                                                         const SampleLayout& layout,
                                                         const PictureMetadata& metadata) const;

  // The whole picture through a reader over the bytes.
  Picture decode(std::span<const std::uint8_t> bytes) const;
  // The whole file through a writer into memory.
  std::vector<std::uint8_t> encode(const Picture& picture,
                                   const PictureMetadata& metadata = {}) const;

 protected:
  PictureFormat() = default;
  PictureFormat(const PictureFormat&) = default;
  PictureFormat& operator=(const PictureFormat&) = default;
};

// Enough first bytes of a file for every format's recognises().
// The first bytes an input's reading checks before it reads the rest
// (file_io.h) are these.
inline constexpr std::size_t kBytesToRecognise = kFirstBytesToCheck;

// Enough first bytes for every format's peekHeader(): a camera's JPEG file
// keeps its frame header after its EXIF block and thumbnail, within 64 KiB.
inline constexpr std::size_t kBytesToPeek = 256 * 1024;

}  // namespace unveil
