// Writes the whole-run benchmark's input: the sample picture enlarged to a
// 24-megapixel picture with camera-like grain, saved as a baseline JPEG at
// quality 95, as a camera would.
//
//   make_bench_inputs FOLDER   →   FOLDER/grainy-24mp.jpg

#include <cstdio>
#include <string>
#include <vector>

#include "bench_pictures.h"
#include "file_io.h"
#include "jpeg_encoder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_bench_inputs FOLDER\n");
    return 2;
  }
  const std::string path = std::string(argv[1]) + "/grainy-24mp.jpg";
  const unveil::Picture picture = unveil::bench::grainyCameraPicture(6000, 4000);
  const std::vector<std::uint8_t> jpeg =
      unveil::encodeJpeg(picture, unveil::JpegEncoderSettings{.quality = 95});
  unveil::replaceFile(path, jpeg);
  std::printf("%s: %d x %d, %zu bytes\n", path.c_str(), picture.width(), picture.height(),
              jpeg.size());
  return 0;
}
