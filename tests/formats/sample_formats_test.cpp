// Every format that keeps 16-bit samples and alpha writes each layout so
// that it reads back sample for sample.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_io.h"
#include "format_registry.h"
#include "picture_codecs.h"
#include "picture_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Rows of the layout whose samples vary along the rows and between them.
std::vector<std::uint8_t> rowsOf(std::int32_t width, std::int32_t height,
                                 const BandLayout& layout) {
  // 37 × 21 pixels of three colours and alpha make 3108 samples.
  const std::size_t samples =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * layout.samplesPerPixel();
  std::vector<std::uint8_t> rows(layout.rowBytes(width) * static_cast<std::size_t>(height));
  for (std::size_t index = 0; index < samples; ++index) {
    // The remainder keeps each value within the layout's range. With a maximum of 255 the samples
    // start 0, 239, 222, 206, so neighbours differ and a swapped channel or shifted row shows up.
    const auto value = static_cast<std::uint16_t>((index * 7919 + index / 3) %
                                                  (static_cast<std::size_t>(layout.maximum()) + 1));
    if (layout.bits == 8) {
      rows[index] = static_cast<std::uint8_t>(value);
    } else {
      // A 16-bit sample takes two bytes in the machine's own order, hence the doubled offset.
      std::memcpy(rows.data() + 2 * index, &value, 2);
    }
  }
  return rows;
}

TEST(SampleFormats, EveryLayoutReadsBackSampleForSample) {
  const BandLayout layouts[] = {{1, false, 8, {}},  {1, true, 8, {}},   {3, false, 8, {}},
                                {3, true, 8, {}},   {1, false, 16, {}}, {1, true, 16, {}},
                                {3, false, 16, {}}, {3, true, 16, {}}};
  for (const PictureFormat* format : pictureFormats()) {
    // A format with fewer bits or no alpha could not give back all eight layouts, so it is
    // skipped.
    if (format->deepestBits() < 16 || !format->storesAlpha()) continue;
    for (const BandLayout& layout : layouts) {
      const std::string name = std::string(format->name()) + ", " +
                               std::to_string(layout.colourChannels) + " colour channels" +
                               (layout.alpha ? " and alpha, " : ", ") +
                               std::to_string(layout.bits) + " bits";
      TemporaryFolder folder;
      // The name has no extension: the format under test is called directly, for writing and for
      // reading.
      const std::string path = folder / "samples";
      const std::int32_t width = 37;
      const std::int32_t height = 21;
      const std::vector<std::uint8_t> written = rowsOf(width, height, layout);
      {
        // The inner scope ends the writer, then the replacement, before the file is opened for
        // reading.
        FileReplacement replacement(path);
        const std::unique_ptr<PictureWriter> writer =
            format->openWriter(replacement, width, height, layout, PictureMetadata{});
        // In two uneven bands.
        writer->writeRows(written.data(), 5);
        // The second band holds the other 16 rows. With 16-bit RGB and alpha it starts at byte 5 ×
        // 296 = 1480, and a writer that lost its place between calls would fail the comparison
        // below.
        writer->writeRows(written.data() + 5 * layout.rowBytes(width), height - 5);
        writer->finish();
        // Committing comes after finish(), so that whatever the writer still adds at the end is
        // part of the file.
        replacement.commit();
      }
      const std::unique_ptr<PictureReader> reader = format->openReader(fileSource(path));
      EXPECT_EQ(reader->layout(), layout) << name;
      std::vector<std::uint8_t> read(written.size());
      // All 21 rows are asked for in one call, so the bands used for writing must leave no trace
      // in reading.
      EXPECT_EQ(reader->readRows(read.data(), height), height) << name;
      EXPECT_EQ(read, written) << name;
    }
  }
}

}  // namespace
}  // namespace unveil
