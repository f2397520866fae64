/*
 * Finds the white and black points of a picture's samples and inverts them at the picture's own
 * depth. Measuring counts how often each value occurs and reads the points off the counts, so its
 * memory does not grow with the picture's height. Inverting takes one of two ways, by whether the
 * tables hold a failing value: the whole picture pressed in memory, or bands sent through one
 * combined mapping. Both ways change samples to the output's layout last, and commit the file
 * after the writer has finished.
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

// Counted in samples, not bytes: a row of 100 pixels with four samples each gives 400.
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
  // The leading samples of a pixel are kept, so alpha must come last. Going forward, the target
  // does not overtake the source: from four samples to three, pixel 1 moves from places 4–6 to
  // 3–5, and pixel 2 is still untouched at 8.
  if (toStride != fromStride) {
    for (std::size_t pixel = 0; pixel < pixels; ++pixel)
      std::copy_n(samples + pixel * fromStride, toStride, samples + pixel * toStride);
  }
  changeSampleDepth(samples, pixels * toStride, from.bits, to.bits);
  return pixels * toStride;
}

}  // namespace

FoundPoints measureSamples(PictureReader& reader, ClipShare clip) {
  const SampleLayout layout = reader.sampleLayout();
  const std::size_t stride = layout.samplesPerPixel();
  const std::size_t colourChannels = static_cast<std::size_t>(layout.colourChannels);
  std::vector<std::uint16_t> band(rowSamplesOf(reader) * kBandRows);
  // Per channel, how often each value occurs.
  std::vector<std::vector<std::int64_t>> counts(
      colourChannels, std::vector<std::int64_t>(static_cast<std::size_t>(layout.maximum()) + 1));
  std::int64_t pixels = 0;
  while (const std::int32_t rows = reader.readSamples(band.data(), kBandRows)) {
    const std::size_t bandPixels = static_cast<std::size_t>(reader.width()) * rows;
    for (std::size_t pixel = 0; pixel < bandPixels; ++pixel) {
      const std::uint16_t* at = band.data() + pixel * stride;
      // The step between pixels is the full stride but the count stops at the colour channels, so
      // alpha has no part in the points.
      for (std::size_t channel = 0; channel < colourChannels; ++channel)
        ++counts[channel][at[channel]];
    }
    pixels += static_cast<std::int64_t>(bandPixels);
  }
  // The value at a 0-based rank in ascending order.
  const auto valueAtRank = [&](std::size_t channel, std::int64_t rank) {
    // With value 5 seen twice and 9 once, ranks 0 and 1 give 5 and rank 2 gives 9, because the
    // running count must exceed the rank.
    std::int64_t seen = 0;
    for (std::size_t value = 0; value < counts[channel].size(); ++value) {
      seen += counts[channel][value];
      if (seen > rank) return static_cast<std::int32_t>(value);
    }
    return layout.maximum();
  };
  FoundPoints points;
  // The same number of pixels is passed over at both ends, per channel. Of 1000 pixels with 10
  // left out, black is the value at rank 10 and white that at rank 989; with none left out they
  // are the minimum and the maximum.
  const std::int64_t leftOut = clip.of(pixels);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    const std::size_t source = colourChannels == 1 ? 0 : channel;
    // With no pixel read the points come out crossed, white 0 and black the maximum.
    points.white[channel] = pixels == 0 ? 0 : valueAtRank(source, pixels - 1 - leftOut);
    points.black[channel] = pixels == 0 ? layout.maximum() : valueAtRank(source, leftOut);
  }
  return points;
}

void invertSamples(PictureReader& reader, const ChannelTables& tables, int passes,
                   const SampleOutput& output) {
  const SampleLayout layout = reader.sampleLayout();
  const std::size_t pixelsPerRow = static_cast<std::size_t>(reader.width());
  const std::size_t rowSamples = rowSamplesOf(reader);

  if (tables.anyFails()) {
    std::vector<std::uint16_t> whole(rowSamples * static_cast<std::size_t>(reader.height()));
    for (std::int32_t rows = 0; rows < reader.height();) {
      // A read may give fewer rows than asked for, so the next one goes on after the rows already
      // held.
      const std::int32_t read =
          reader.readSamples(whole.data() + rows * rowSamples, reader.height() - rows);
      if (read == 0) break;
      rows += read;
    }
    // A later press works on what the one before left. A failure is rethrown before the
    // replacement below is opened, so the output is not touched.
    for (int press = 0; press < passes; ++press) {
      if (const std::exception_ptr failure =
              pressSamplesWhole(whole.data(), reader.width(), reader.height(),
                                layout.colourChannels, layout.samplesPerPixel(), tables)) {
        std::rethrow_exception(failure);
      }
    }
    FileReplacement replacement(output.path);
    const std::unique_ptr<SampleWriter> writer = output.format->openSampleWriter(
        replacement, reader.width(), reader.height(), output.layout, output.metadata);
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
  // The presses are gathered into the mapping before any row is read, so a band is mapped once
  // whatever the number of passes.
  for (int press = 0; press < passes; ++press) mapping.thenPress(tables);
  FileReplacement replacement(output.path);
  const std::unique_ptr<SampleWriter> writer = output.format->openSampleWriter(
      replacement, reader.width(), reader.height(), output.layout, output.metadata);
  std::vector<std::uint16_t> band(rowSamples * kBandRows);
  while (const std::int32_t rows = reader.readSamples(band.data(), kBandRows)) {
    const std::size_t pixels = pixelsPerRow * rows;
    // Mapping comes before the change of layout, because the mapping was built for the reader's
    // maximum and samples per pixel.
    mapping.mapSamples(band.data(), pixels);
    toOutputLayout(band.data(), pixels, layout, output.layout);
    writer->writeSamples(band.data(), rows);
  }
  writer->finish();
  replacement.commit();
}

}  // namespace unveil
