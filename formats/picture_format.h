#pragma once

// The interface every picture file format implements: a reader that gives a
// picture's rows band by band, a writer that takes them band by band, and the
// format itself, which recognises its files by their first bytes, reads
// their header, names the extensions it is chosen by for output, and opens
// readers and writers. Rows are in a BandLayout (band_layout.h), the
// reader's as its file stores them (8 or 16 bits, grey or colour, with or
// without alpha; a palette only for the picture model's greyscale JPEG),
// the writer's as it was opened for.
//
// A new format is one folder implementing PictureFormat, one row in
// format_registry.cpp and its folder's name in formats/CMakeLists.txt;
// callers choose formats through the registry and never name one. The
// reading limits are the interface's: openReader and peekHeader refuse a
// picture past the picture model's limit from its header, before a reader
// takes any memory for it, so no format checks them itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "band_layout.h"
#include "byte_sink.h"
#include "byte_source.h"
#include "picture.h"
#include "picture_metadata.h"
#include "shared_work.h"

namespace unveil {

// What a file's header says, read without decoding, so that a batch can
// tell what a file will need before it starts.
struct PictureHeader {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The reader's layout, without a palette.
  BandLayout layout;
  // What the format's reader holds beyond the rows asked of it: the whole
  // picture for a file whose rows cannot come in order (a progressive JPEG,
  // an interlaced PNG), else a few rows and its buffers; and the file's
  // metadata kMetadataCopies times.
  std::uint64_t readerBytes = 0;
};

// How many times a file's metadata is held at once on its way to an
// output: as the codec library read it (or a JPEG item's segments), as the
// reader's items, as the output's, and in the writer (libpng keeps a text
// beside the one it was made from). Measured at five to six.
inline constexpr std::uint64_t kMetadataCopies = 6;

// How deep a reader decodes a lossy file.
enum class ReadDepth {
  // The file's samples as its codec gives them (a JPEG's 8 bits), as the
  // window reads them.
  Stored,
  // As deep as the format can: a JPEG's coefficients decoded in floating
  // point to 16 bits, for work at 16 bits. A lossless format reads as
  // stored.
  Full,
};

class PictureReader {
 public:
  virtual ~PictureReader() = default;

  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  // The rows' layout, as the file stores its pixels.
  virtual const BandLayout& layout() const = 0;
  // What the file carries besides its pixels, as far as the format knows
  // (see picture_metadata.h), read with the header.
  virtual const PictureMetadata& metadata() const = 0;
  std::size_t rowBytes() const { return layout().rowBytes(width()); }
  // The bits of the samples as the file stores them: the layout's, unless
  // the reader decodes deeper (ReadDepth::Full), when values the user types
  // for the file are of this depth.
  virtual int storedBits() const { return layout().bits; }
  // The side of the square blocks a lossy codec coded the pixels in (a
  // JPEG's 8 × 8), or 1 for pixels stored as they are.
  virtual std::int32_t lossyBlockSize() const { return 1; }

  // Fills the next min(maximumRows, rows left) rows, rowBytes() apart, and
  // returns how many; 0 once every row is read. maximumRows is at least 1.
  // After a failure the reader only throws the same failure again.
  virtual std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) = 0;

 protected:
  PictureReader() = default;
  PictureReader(const PictureReader&) = default;
  PictureReader& operator=(const PictureReader&) = default;

 private:
  friend class PictureFormat;
  // The rest of opening, once PictureFormat::openReader has judged the
  // header's width() and height() against the limits: what lies past the
  // header, and the memory decoding needs. A reader whose header stage
  // already did everything leaves it empty.
  virtual void startDecoding() {}
};

// Every row the reader has left, as one picture of the picture model:
// 16-bit samples rounded to 8 bits, alpha dropped, greys without a palette
// as their own indexes among the 256 greys.
Picture readWholePicture(PictureReader& reader);

class PictureWriter {
 public:
  virtual ~PictureWriter() = default;
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // The next `count` rows, in the layout the writer was opened for, one
  // after another. More rows than the picture has left is
  // std::invalid_argument.
  virtual void writeRows(const std::uint8_t* rows, std::int32_t count) = 0;
  // Completes the file after the last row; written into a FileReplacement,
  // committing it is the caller's step after this.
  virtual void finish() = 0;
  // Work of the writer that another thread of the same job may do while it
  // would otherwise wait (a compressor's pieces); null for a writer that
  // has none.
  virtual SharedWork* sharedWork() { return nullptr; }

 protected:
  PictureWriter() = default;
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
  // Why its writer leaves this item out, for the report; nothing when it
  // writes it. By default, for a kind it has no place for.
  virtual std::optional<std::string> whyLeftOut(const MetadataItem& item) const;

  // Reads the header and, for a picture within Picture's limit
  // (PictureTooLargeFailure past it, thrown before the reader takes any
  // memory for the picture), starts decoding. A read error of a stream
  // throws cannotOpenFailure with its path.
  std::unique_ptr<PictureReader> openReader(ByteSource source,
                                            ReadDepth depth = ReadDepth::Stored) const;
  // The header, read without decoding from wherever the format keeps it;
  // nothing when the source holds no header this format can read or one of
  // a picture past the limit, for the reader to report.
  std::optional<PictureHeader> peekHeader(ByteSource source,
                                          ReadDepth depth = ReadDepth::Stored) const;

  // Whether its writer loses detail to compress (JPEG), so that a quality
  // chooses how much; a lossless format writes the same at every quality.
  virtual bool lossy() const { return false; }
  // The deepest samples its writer stores (8 or 16), and whether it stores
  // alpha; every writer takes grey and R, G, B, never a palette.
  virtual int deepestBits() const { return 8; }
  virtual bool storesAlpha() const { return false; }
  // Whether it holds a colour profile only of the picture's own colour
  // space (an RGB profile with colour, a grey one with grey) and one that
  // can be read; others must not be given to its writer.
  virtual bool holdsOnlyFittingProfiles() const { return false; }
  // Whether its writer must go back in the file it writes, so that it cannot
  // write to a pipe or to standard output.
  virtual bool writesOnlyToFiles() const { return false; }

  // A width × height picture of rows in `layout` (within deepestBits() and
  // storesAlpha(), without a palette) into the sink, with the metadata
  // items this format has a place for (written with the header, so the
  // metadata need not outlive the call); a failing write throws the sink's
  // failure. The sink outlives the writer.
  virtual std::unique_ptr<PictureWriter> openWriter(ByteSink& destination, std::int32_t width,
                                                    std::int32_t height, const BandLayout& layout,
                                                    const PictureMetadata& metadata) const = 0;

  // This format writing at the given quality, 1 to 100 (100 as the window
  // saves); a lossless format writes the same at every quality.
  virtual std::unique_ptr<PictureFormat> atQuality(int quality) const = 0;

  // The whole file of a picture of the picture model, in memory.
  std::vector<std::uint8_t> encode(const Picture& picture,
                                   const PictureMetadata& metadata = {}) const;

 protected:
  PictureFormat() = default;
  PictureFormat(const PictureFormat&) = default;
  PictureFormat& operator=(const PictureFormat&) = default;

 private:
  // The format's reader with the header read, so that width() and height()
  // give the picture's size (a side past what they hold as the largest they
  // hold), and nothing yet taken for the picture: openReader judges the
  // size, then has the reader start decoding.
  virtual std::unique_ptr<PictureReader> openHeader(ByteSource source) const = 0;
  // The header as peekHeader gives it, before its size is judged.
  virtual std::optional<PictureHeader> readHeader(ByteSource source) const = 0;
  // The same for ReadDepth::Full, of a format that decodes deeper than it
  // stores; by default the stored depth's.
  virtual std::unique_ptr<PictureReader> openFullDepthHeader(ByteSource source) const {
    return openHeader(std::move(source));
  }
  virtual std::optional<PictureHeader> readFullDepthHeader(ByteSource source) const {
    return readHeader(std::move(source));
  }
};

// Enough first bytes of a file for every format's recognises().
inline constexpr std::size_t kBytesToRecognise = 16;

// The first bytes of the source, up to `count` (all of a shorter one).
std::vector<std::uint8_t> firstBytesOf(ByteSource& source, std::size_t count);

}  // namespace unveil
