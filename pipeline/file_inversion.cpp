#include "file_inversion.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

#include "block_mean_extremes.h"
#include "pixel_allocator.h"

namespace unveil {

std::uint64_t memoryByBands(const PictureHeader& header, int outputBits) {
  // The bands in flight, with room for rows widened for the output, and one
  // more for the writer's rows; the writer's own buffers, a few rows of
  // each codec.
  constexpr std::uint64_t kBands = 5;
  constexpr std::uint64_t kCoderBuffers = 2 << 20;
  BandLayout output = header.layout;
  output.bits = std::max(output.bits, outputBits);
  const std::uint64_t rowBytes = output.rowBytes(header.width);
  return rowBytes * kBandRows * kBands + header.readerBytes + kCoderBuffers;
}

namespace {

// Each band of the reader's rows, up to row `end` or the file's end, to
// include(band, first row of the band).
template <typename Include>
void readBands(PictureReader& reader, std::int32_t end, Include include) {
  PixelMemory band(reader.rowBytes() * kBandRows);
  for (std::int32_t firstRow = 0; firstRow < end;) {
    const std::int32_t rows = reader.readRows(band.data(), kBandRows);
    if (rows == 0) break;
    include(BandView{reader.layout(), band.data(), reader.width(), rows}, firstRow);
    firstRow += rows;
  }
}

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
    std::int32_t end = 0;
    for (const std::optional<AreaMeasure>* measure : {&white, &black}) {
      if (*measure) end = std::max(end, (*measure)->area().y + (*measure)->area().height);
    }
    return end;
  }
};

template <typename Measure>
FoundPoints measureEveryBand(PictureReader& reader, Measure measure, AreaMeasures& areas) {
  readBands(reader, std::numeric_limits<std::int32_t>::max(),
            [&](const BandView& rows, std::int32_t firstRow) {
              measure.include(rows);
              areas.include(rows, firstRow);
            });
  return measure.points();
}

}  // namespace

FoundPoints measureByBands(PictureReader& reader, const PointRule& rule) {
  return measureByBands(reader, std::optional<PointRule>(rule), ReferenceAreas{});
}

FoundPoints measureByBands(PictureReader& reader, const std::optional<PointRule>& rule,
                           const ReferenceAreas& referenceAreas) {
  const std::int32_t maximum = reader.layout().maximum();
  AreaMeasures areas;
  if (referenceAreas.white) areas.white.emplace(*referenceAreas.white, maximum);
  if (referenceAreas.black) areas.black.emplace(*referenceAreas.black, maximum);
  FoundPoints points;
  if (!rule) {
    readBands(reader, areas.end(),
              [&](const BandView& rows, std::int32_t firstRow) { areas.include(rows, firstRow); });
  } else if (rule->meanBlockSize > 1) {
    points = measureEveryBand(reader, BlockMeanExtremes(rule->meanBlockSize, maximum), areas);
  } else {
    points = measureEveryBand(reader, PointMeasure(rule->clip, maximum), areas);
  }
  if (areas.white) points.white = areas.white->mean();
  if (areas.black) points.black = areas.black->mean();
  return points;
}

void invertByBands(PictureReader& reader, const BandMapping& mapping, const OutputFile& output) {
  const std::size_t pixelsPerRow = static_cast<std::size_t>(reader.width());
  writeBands(output, reader.width(), reader.height(), reader.layout(),
             [&](std::uint8_t* rows, std::int32_t maximumRows) {
               const std::int32_t count = reader.readRows(rows, maximumRows);
               mapping.map(rows, rows, pixelsPerRow * static_cast<std::size_t>(count));
               return count;
             });
}

void invertWhole(PictureReader& reader, const ChannelTables& tables, int passes,
                 const OutputFile& output) {
  const BandLayout& layout = reader.layout();
  const std::size_t rowBytes = reader.rowBytes();
  PixelMemory whole(rowBytes * static_cast<std::size_t>(reader.height()));
  std::int32_t height = 0;
  while (height < reader.height()) {
    const std::int32_t read = reader.readRows(
        whole.data() + rowBytes * static_cast<std::size_t>(height), reader.height() - height);
    if (read == 0) break;
    height += read;
  }
  const BandView picture{layout, whole.data(), reader.width(), height};
  for (int press = 0; press < passes; ++press) {
    if (const std::exception_ptr failure = pressWholeRows(picture, whole.data(), tables))
      std::rethrow_exception(failure);
  }
  std::int32_t written = 0;
  writeBands(output, reader.width(), height, layout,
             [&](std::uint8_t* rows, std::int32_t maximumRows) {
               const std::int32_t count = std::min(maximumRows, height - written);
               std::copy_n(picture.row(written), rowBytes * static_cast<std::size_t>(count), rows);
               written += count;
               return count;
             });
}

}  // namespace unveil
