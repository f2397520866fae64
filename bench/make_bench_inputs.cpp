// Writes the whole-run benchmarks' inputs: the sample picture enlarged to a
// 24-megapixel picture with camera-like grain, saved as a baseline JPEG at
// quality 95, as a camera would; and the same picture at 16 bits, each
// value widened and given a finer grain of its own, as a Deflate TIFF, as a
// film scanner or a raw developer would.
//
//   make_bench_inputs FOLDER   →   FOLDER/grainy-24mp.jpg, FOLDER/grainy-24mp-16bit.tif

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "file_io.h"
#include "jpeg_format.h"
#include "tiff_format.h"

namespace {

// The picture's values × 257 plus a grain of up to ±128 steps.
void writeSixteenBitTiff(const unveil::Picture& picture, const std::string& path) {
  const std::int32_t width = picture.width();
  unveil::FileReplacement replacement(path);
  const std::unique_ptr<unveil::PictureWriter> writer = unveil::tiffFormat().openWriter(
      replacement, width, picture.height(), unveil::BandLayout{3, false, 16, {}},
      unveil::PictureMetadata{});
  std::vector<std::uint16_t> row(static_cast<std::size_t>(width) * 3);
  std::uint32_t seed = 12345;
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    const std::uint8_t* bytes = picture.row(y);
    for (std::size_t sample = 0; sample < row.size(); ++sample) {
      seed = seed * 1664525u + 1013904223u;
      const std::int32_t grain = static_cast<std::int32_t>(seed >> 24) - 128;
      row[sample] = static_cast<std::uint16_t>(std::clamp(bytes[sample] * 257 + grain, 0, 65535));
    }
    writer->writeRows(reinterpret_cast<const std::uint8_t*>(row.data()), 1);
  }
  writer->finish();
  replacement.commit();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_inputs FOLDER\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/grainy-24mp.jpg";
  const unveil::Picture picture = unveil::bench::grainyCameraPicture(6000, 4000);
  const std::vector<std::uint8_t> jpeg = unveil::jpegFormat().atQuality(95)->encode(picture);
  unveil::replaceFile(path, jpeg);
  std::printf("%s: %d x %d, %zu bytes\n", path.c_str(), picture.width(), picture.height(),
              jpeg.size());
  const std::string deepPath = std::string(argv[1]) + "/grainy-24mp-16bit.tif";
  writeSixteenBitTiff(picture, deepPath);
  std::printf("%s: %d x %d, 16 bits\n", deepPath.c_str(), picture.width(), picture.height());
  return 0;
}
