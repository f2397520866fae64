// What a file's run reserves of the batch's memory is read from its header,
// in every format and wherever the format keeps its header (a TIFF written
// by libtiff, ours among them, has its directory after the pixels): at least
// the bands of rows in flight, which grow with the picture's width.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "cli_test_support.h"
#include "file_processing.h"
#include "format_registry.h"
#include "picture_input.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Noise, which no codec shrinks much: the large files pass far beyond
// their first kilobytes.
Picture noise(std::int32_t width, std::int32_t height) {
  std::mt19937 random(7);
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (std::size_t byte = 0; byte < static_cast<std::size_t>(width) * 3; ++byte)
      row[byte] = static_cast<std::uint8_t>(random());
  }
  return picture;
}

TEST(MemoryEstimate, EveryFormatReservesItsBandsOfRows) {
  // Four bands of 64 rows in flight, 3 bytes a pixel.
  constexpr std::uint64_t kBandBytesPerColumn = 3 * 64 * 4;
  constexpr std::uint64_t kCodecAllowance = 8 << 20;
  TemporaryFolder folder;
  for (const PictureFormat* format : pictureFormats()) {
    for (const std::int32_t width : {16, 6000}) {
      const Picture picture = noise(width, 100);
      const std::string path = folder / ("picture" + std::string(format->extensions()[0]));
      writeBytes(path, format->encode(picture));
      const PictureInput input(path);
      const std::uint64_t bands = kBandBytesPerColumn * static_cast<std::uint64_t>(width);
      const std::uint64_t needed = memoryNeeded(input, Settings{});
      EXPECT_GE(needed, bands) << format->name() << ", " << width << " wide";
      EXPECT_LE(needed, 2 * bands + kCodecAllowance) << format->name() << ", " << width << " wide";
    }
  }
}

}  // namespace
}  // namespace unveil
