/*
 * Measures and inverts pictures as 16-bit samples, pulled forward from a reader. Measuring folds
 * the colour samples into per-channel extremes, 64 rows at a time. Inverting composes the presses
 * into one mapping, then maps, converts and writes band after band; when a press table can fail,
 * it instead loads the whole picture and runs the presses one by one before the output is opened.
 * Both roads commit the replacement last, after the writer has finished.
 */
#include "sample_inversion.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "file_io.h"
#include "sample_mapping.h"

namespace unveil {
namespace {

// Rows per band, as on the picture model's band-by-band road.
constexpr std::int32_t kBandRows = 64;

std::size_t rowSamplesOf(const PictureReader& reader) {
  return static_cast<std::size_t>(reader.width()) * reader.sampleLayout().samplesPerPixel();
}

// Samples of the reader's layout as those of the output's: depth changed,
// alpha dropped when the output has none. In place; returns the samples
// per row written.
std::size_t toOutputLayout(std::uint16_t* samples, std::size_t pixels, const SampleLayout& from,
                           const SampleLayout& to) {
  const std::size_t fromStride = from.samplesPerPixel();
  const std::size_t toStride = to.samplesPerPixel();
  // Packing runs front to back and needs an output with no more samples per pixel than the reader:
  // from 4 to 3, pixel 2 moves from offset 8 to 6, never reaching a pixel still to be read.
  if (toStride != fromStride) {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
      std::copy_n(samples + pixel * fromStride, toStride, samples + pixel * toStride);
  }
  changeSampleDepth(samples, pixels * toStride, from.bits, to.bits);
  return pixels * toStride;
}

}  // namespace

ChannelExtremes measureSamples(PictureReader& reader) {
  const SampleLayout layout = reader.sampleLayout();
  const std::size_t stride = layout.samplesPerPixel();
  std::vector<std::uint16_t> band(rowSamplesOf(reader) * kBandRows);
  ChannelExtremes extremes(layout.maximum());
  while (const std::int32_t rows = reader.readSamples(band.data(), kBandRows)) {
    const std::size_t pixels = static_cast<std::size_t>(reader.width()) * rows;
    for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
      // The step is the full stride, so alpha never enters the extremes; a single grey sample
      // counts for all three channels.
      const std::uint16_t* at = band.data() + pixel * stride;
      extremes.include(layout.colourChannels == 1 ? Channels{at[0], at[0], at[0]}
                                                  : Channels{at[0], at[1], at[2]});
    }
  }
  return extremes;
}

void invertSamples(PictureReader& reader, const ChannelTables& tables, int passes,
                   const SampleOutput& output) {
  const SampleLayout layout = reader.sampleLayout();
  const std::size_t pixelsPerRow = static_cast<std::size_t>(reader.width());
  const std::size_t rowSamples = rowSamplesOf(reader);

  if (tables.anyFails()) {
    // At 6000 by 4000 pixels with three samples each, this buffer takes 144 MB, against about 2.3
    // MB for a band on the other road.
    std::vector<std::uint16_t> whole(rowSamples * static_cast<std::size_t>(reader.height()));
    for (std::int32_t rows = 0; rows < reader.height();) {
      const std::int32_t read =
          reader.readSamples(whole.data() + rows * rowSamples, reader.height() - rows);
      if (read == 0) break;
      rows += read;
    }
    for (int press = 0; press < passes; ++press) {
      if (const std::exception_ptr failure =
              pressSamplesWhole(whole.data(), reader.width(), reader.height(),
                                layout.colourChannels, layout.samplesPerPixel(), tables)) {
        // Thrown before the FileReplacement exists, so a failed press leaves the output path
        // untouched.
        std::rethrow_exception(failure);
      }
    }
    FileReplacement replacement(output.path);
    const std::unique_ptr<SampleWriter> writer = output.format->openSampleWriter(
        replacement, reader.width(), reader.height(), output.layout, reader.resolution());
    // Rows lie at the reader's stride, so each is converted on its own; converting them all in one
    // call would pack them together and the row offsets would no longer hold.
    for (std::int32_t row = 0; row < reader.height(); ++row) {
      std::uint16_t* samples = whole.data() + row * rowSamples;
      toOutputLayout(samples, pixelsPerRow, layout, output.layout);
      writer->writeSamples(samples, 1);
    }
    writer->finish();
    replacement.commit();
    return;
  }

  SampleMapping mapping(layout.maximum(), layout.colourChannels, layout.samplesPerPixel());
  for (int press = 0; press < passes; ++press) mapping.thenPress(tables);
  FileReplacement replacement(output.path);
  const std::unique_ptr<SampleWriter> writer = output.format->openSampleWriter(
      replacement, reader.width(), reader.height(), output.layout, reader.resolution());
  std::vector<std::uint16_t> band(rowSamples * kBandRows);
  while (const std::int32_t rows = reader.readSamples(band.data(), kBandRows)) {
    const std::size_t pixels = pixelsPerRow * rows;
    // Mapping must come before the layout change, because it was built for the reader's maximum
    // and samples per pixel.
    mapping.mapSamples(band.data(), pixels);
    toOutputLayout(band.data(), pixels, layout, output.layout);
    writer->writeSamples(band.data(), rows);
  }
  writer->finish();
  replacement.commit();
}

}  // namespace unveil
