// Every format that keeps 16-bit samples and alpha writes each layout so
// that it reads back sample for sample.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_io.h"
#include "format_registry.h"
#include "picture_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

std::vector<std::uint16_t> samplePattern(std::int32_t width, std::int32_t height,
                                         const SampleLayout& layout) {
  std::vector<std::uint16_t> samples(static_cast<std::size_t>(width) * height *
                                     layout.samplesPerPixel());
  for (std::size_t index = 0; index < samples.size(); ++index)
    samples[index] =
        static_cast<std::uint16_t>((index * 7919 + index / 3) % (layout.maximum() + 1));
  return samples;
}

TEST(SampleFormats, EveryLayoutReadsBackSampleForSample) {
  const SampleLayout layouts[] = {{1, false, 8},  {1, true, 8},  {3, false, 8},  {3, true, 8},
                                  {1, false, 16}, {1, true, 16}, {3, false, 16}, {3, true, 16}};
  for (const PictureFormat* format : pictureFormats()) {
    if (format->deepestBits() < 16 || !format->storesAlpha()) continue;
    for (const SampleLayout& layout : layouts) {
      const std::string name = std::string(format->name()) + ", " +
                               std::to_string(layout.colourChannels) + " colour channels" +
                               (layout.alpha ? " and alpha, " : ", ") +
                               std::to_string(layout.bits) + " bits";
      TemporaryFolder folder;
      const std::string path = folder / "samples";
      const std::int32_t width = 37;
      const std::int32_t height = 21;
      const std::vector<std::uint16_t> written = samplePattern(width, height, layout);
      {
        FileReplacement replacement(path);
        const std::unique_ptr<SampleWriter> writer =
            format->openSampleWriter(replacement, width, height, layout, PictureMetadata{});
        // In two uneven bands.
        const std::size_t rowSamples = written.size() / height;
        writer->writeSamples(written.data(), 5);
        writer->writeSamples(written.data() + 5 * rowSamples, height - 5);
        writer->finish();
        replacement.commit();
      }
      const std::unique_ptr<PictureReader> reader = format->openReader(path);
      EXPECT_EQ(reader->sampleLayout(), layout) << name;
      std::vector<std::uint16_t> read(written.size());
      EXPECT_EQ(reader->readSamples(read.data(), height), height) << name;
      EXPECT_EQ(read, written) << name;
    }
  }
}

}  // namespace
}  // namespace unveil
