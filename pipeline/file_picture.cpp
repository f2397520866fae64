/*
 * Gives a picture's rows as the presses so far have made them, either by decoding the file again
 * for each pass or from one buffer that holds every row. A press first tries to join the lookup
 * applied to rows as they are read. When the lookup cannot take it, the rows are held whole, and
 * later passes, presses and the write use that buffer until a restore drops it. The measuring
 * functions at the end feed each band of a single pass to their measures.
 */
#include "file_picture.h"

#include <algorithm>
#include <exception>

namespace unveil {

std::uint64_t memoryByBands(const PictureHeader& header, int outputBits) {
  // The bands in flight, with room for rows widened for the output, and one
  // more for the writer's rows; the writer's own buffers, a few rows of
  // each codec.
  constexpr std::uint64_t kBands = 5;
  constexpr std::uint64_t kCoderBuffers = 2 << 20;
  BandLayout output = header.layout;
  // Rows count at the deeper of the two depths: 8-bit rows written at 16 count as 16, and 16-bit
  // rows written at 8 still count as 16.
  output.bits = std::max(output.bits, outputBits);
  const std::uint64_t rowBytes = output.rowBytes(header.width);
  return rowBytes * kBandRows * kBands + header.readerBytes + kCoderBuffers;
}

FilePicture::FilePicture(const PictureInput& input, ReadDepth depth)
    : input_(input), depth_(depth), reader_(input.openReader(depth)), mapping_(reader_->layout()) {}

PictureReader& FilePicture::unreadReader() {
  // The first pass takes the reader the constructor opened, later ones a new one. Without the
  // reset, the assignment would open the new reader while the old one is still alive.
  if (readerUsed_) {
    reader_.reset();
    reader_ = input_.openReader(depth_);
  }
  readerUsed_ = true;
  return *reader_;
}

std::int32_t FilePicture::readPressedRows(PictureReader& reader, std::uint8_t* rows,
                                          std::int32_t maximumRows) {
  const std::int32_t count = reader.readRows(rows, maximumRows);
  // Rows are mapped in place, and only once a press has joined the lookup; until then they stay as
  // decoded.
  if (pressed_)
    mapping_.map(rows, rows, static_cast<std::size_t>(reader.width()) * std::size_t(count));
  return count;
}

void FilePicture::readRows(const std::function<void(const BandView&, std::int32_t)>& include,
                           std::int32_t end) {
  // The held rows come in one call and end is not applied, so include must cope with rows below
  // it.
  if (whole_) {
    include(wholeRows(), 0);
    return;
  }
  PictureReader& reader = unreadReader();
  PixelMemory band(reader.rowBytes() * kBandRows);
  // end is checked between bands, so the last band may run past it; an end of 0 gives no rows.
  for (std::int32_t firstRow = 0; firstRow < end;) {
    const std::int32_t rows = readPressedRows(reader, band.data(), kBandRows);
    if (rows == 0) break;
    include(BandView{reader.layout(), band.data(), reader.width(), rows}, firstRow);
    firstRow += rows;
  }
}

void FilePicture::holdWhole() {
  const std::size_t rowBytes = reader_->rowBytes();
  whole_.emplace(rowBytes * static_cast<std::size_t>(height()));
  wholeHeight_ = 0;
  // A file that ends early is held as far as it goes.
  PictureReader& reader = unreadReader();
  while (wholeHeight_ < reader.height()) {
    std::uint8_t* rows = whole_->data() + rowBytes * static_cast<std::size_t>(wholeHeight_);
    // Asks for all rows still missing, but the reader may give fewer, so the loop goes on from
    // where it stopped.
    const std::int32_t read = readPressedRows(reader, rows, reader.height() - wholeHeight_);
    if (read == 0) break;
    wholeHeight_ += read;
  }
}

BandView FilePicture::wholeRows() {
  return BandView{layout(), whole_->data(), width(), wholeHeight_};
}

void FilePicture::press(const ChannelTables& tables) {
  if (!whole_) {
    // On refusal, the rows are held as the earlier presses left them, and this press then works on
    // the buffer, as do all later ones until restore.
    if (mapping_.thenPress(tables)) {
      pressed_ = true;
      return;
    }
    holdWhole();
  }
  if (const std::exception_ptr failure = pressWholeRows(wholeRows(), whole_->data(), tables))
    std::rethrow_exception(failure);
}

void FilePicture::restore() {
  // The reader stays as it is: the next pass reopens the file if its rows were already used.
  whole_.reset();
  mapping_ = BandMapping(layout());
  pressed_ = false;
}

void FilePicture::write(const OutputFile& output) {
  if (whole_) return writeWhole(output, wholeRows());
  PictureReader& reader = unreadReader();
  writeBands(output, reader.width(), reader.height(), reader.layout(),
             [&](std::uint8_t* rows, std::int32_t maximumRows) {
               return readPressedRows(reader, rows, maximumRows);
             });
}

namespace {

// The areas' measures, each fed every band that the rule's measure sees.
struct AreaMeasures {
  std::optional<AreaMeasure> white;
  std::optional<AreaMeasure> black;

  void include(const BandView& rows, std::int32_t firstRow) {
    if (white) white->include(rows, firstRow);
    if (black) black->include(rows, firstRow);
  }
  // The row below the lowest area.
  std::int32_t end() const {
    // With white at row 10, 20 high, and black at row 100, 5 high, the end is 105. Without areas
    // it stays 0, so no row is read.
    std::int32_t end = 0;
    for (const std::optional<AreaMeasure>* measure : {&white, &black}) {
      if (*measure) end = std::max(end, (*measure)->area().y + (*measure)->area().height);
    }
    return end;
  }
};

}  // namespace

FoundPoints measurePoints(FilePicture& picture, const std::optional<PointRule>& rule,
                          const ReferenceAreas& referenceAreas) {
  const std::int32_t maximum = picture.layout().maximum();
  AreaMeasures areas;
  if (referenceAreas.white) areas.white.emplace(*referenceAreas.white, maximum);
  if (referenceAreas.black) areas.black.emplace(*referenceAreas.black, maximum);
  FoundPoints points;
  if (rule) {
    RuleMeasure measure(*rule, maximum);
    picture.readRows([&](const BandView& rows, std::int32_t firstRow) {
      measure.include(rows);
      areas.include(rows, firstRow);
    });
    points = measure.points();
  } else {
    picture.readRows(
        [&](const BandView& rows, std::int32_t firstRow) { areas.include(rows, firstRow); },
        areas.end());
  }
  // Area means go in last, so they replace what the rule found.
  if (areas.white) points.white = areas.white->mean();
  if (areas.black) points.black = areas.black->mean();
  return points;
}

AreaMeasure measureArea(FilePicture& picture, PictureArea area) {
  AreaMeasure measure(area, picture.layout().maximum());
  picture.readRows(
      [&](const BandView& rows, std::int32_t firstRow) { measure.include(rows, firstRow); },
      area.y + area.height);
  return measure;
}

}  // namespace unveil
