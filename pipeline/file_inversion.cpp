#include "file_inversion.h"

#include <algorithm>
#include <exception>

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

template <typename Measure>
FoundPoints measureEveryBand(PictureReader& reader, Measure measure) {
  PixelMemory band(reader.rowBytes() * kBandRows);
  while (const std::int32_t rows = reader.readRows(band.data(), kBandRows))
    measure.include(BandView{reader.layout(), band.data(), reader.width(), rows});
  return measure.points();
}

}  // namespace

FoundPoints measureByBands(PictureReader& reader, const PointRule& rule) {
  const std::int32_t maximum = reader.layout().maximum();
  if (rule.meanBlockSize > 1)
    return measureEveryBand(reader, BlockMeanExtremes(rule.meanBlockSize, maximum));
  return measureEveryBand(reader, PointMeasure(rule.clip, maximum));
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
