#pragma once

// A picture file as the presses so far have made it, at the file's own
// depth and layout. While every press maps each channel value without
// failing, the picture is the file's rows through the presses' lookup
// (band_mapping.h), read afresh band by band for each measure and for the
// output, so it is never whole in memory. A press whose arithmetic fails
// for some channel value takes the picture whole instead and presses it in
// the pixel loop's order, because which pixel fails first depends on all of
// it. Both give the rows the window's presses give.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include "area_measure.h"
#include "band_mapping.h"
#include "band_writing.h"
#include "channel_tables.h"
#include "picture_format.h"
#include "picture_input.h"
#include "pixel_allocator.h"
#include "point_rule.h"

namespace unveil {

// What the band-by-band road holds in memory at most for a picture with
// that header written at outputBits (8 or 16): its bands of rows and what
// the reader keeps besides.
std::uint64_t memoryByBands(const PictureHeader& header, int outputBits);

class FilePicture {
 public:
  // Reads the file's header, for rows decoded to that depth; the input
  // outlives the picture.
  explicit FilePicture(const PictureInput& input, ReadDepth depth = ReadDepth::Stored);

  std::int32_t width() const { return reader_->width(); }
  std::int32_t height() const { return reader_->height(); }
  const BandLayout& layout() const { return reader_->layout(); }
  // The file's metadata, held by its current reader: a reference lasts
  // until the next pass over the rows.
  const PictureMetadata& metadata() const { return reader_->metadata(); }
  // The depth of the file's own samples, which typed values are of: the
  // layout's, unless the rows are decoded deeper.
  int storedBits() const { return reader_->storedBits(); }
  // The block size of the file's lossy codec, 1 for a lossless one.
  std::int32_t lossyBlockSize() const { return reader_->lossyBlockSize(); }

  // Every row up to row `end` (all by default), in order, a band at a time:
  // include(rows, the band's first row).
  void readRows(const std::function<void(const BandView&, std::int32_t)>& include,
                std::int32_t end = std::numeric_limits<std::int32_t>::max());

  // One more press of the tables, made at the picture's channel maximum.
  // Throws the failure of the first failing pixel, as the window's press
  // does.
  void press(const ChannelTables& tables);
  // Back to the file's own rows.
  void restore();

  // Every row, written as the output.
  void write(const OutputFile& output);

 private:
  // A reader at the file's first row; the one before is closed first, so
  // that a file in tiles never holds two rows of tiles.
  PictureReader& unreadReader();
  // Up to maximumRows of the reader's next rows, through the presses so far;
  // how many.
  std::int32_t readPressedRows(PictureReader& reader, std::uint8_t* rows, std::int32_t maximumRows);
  // The rows as they are now, held whole.
  void holdWhole();
  BandView wholeRows();

  const PictureInput& input_;
  ReadDepth depth_;
  std::unique_ptr<PictureReader> reader_;
  bool readerUsed_ = false;
  BandMapping mapping_;
  bool pressed_ = false;
  std::optional<PixelMemory> whole_;
  std::int32_t wholeHeight_ = 0;
};

// The areas of a picture whose means are its white and black points, where
// a shot holds a white card or a black card at a known place.
struct ReferenceAreas {
  std::optional<PictureArea> white;
  std::optional<PictureArea> black;
};

// In one pass over the picture's rows: the points found by the rule, each
// replaced by the mean of its reference area where one is given (rounded,
// halves upward). A point with neither is 0,0,0. Without a rule, the rows
// below the areas are not read. The areas must lie inside the picture.
FoundPoints measurePoints(FilePicture& picture, const std::optional<PointRule>& rule,
                          const ReferenceAreas& areas = {});

// The measure of one area (inside the picture), reading no row below it.
AreaMeasure measureArea(FilePicture& picture, PictureArea area);

}  // namespace unveil
