// The two serial stages of unveil-cli's JPEG road, each alone and in
// process, without start-up: decoding a JPEG file into a picture, and
// encoding that picture as unveil-cli's writing thread does (quality 100,
// bands of 64 rows, straight into the file), into a file that the
// benchmark script makes a link to /dev/null. The script
// times the encoding of a result's pixels with it, which bounds what two
// cores can do.
//
//   codec_timing JPEG_FILE OUTPUT [RUNS]   →   "DECODE_SECONDS ENCODE_SECONDS", each the best of
//   RUNS

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "file_io.h"
#include "jpeg_format.h"
#include "picture_files.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: codec_timing JPEG_FILE OUTPUT [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  try {
    using Clock = std::chrono::steady_clock;
    double decoding = 1e9;
    double encoding = 1e9;
    for (int run = 0; run < runs; ++run) {
      const Clock::time_point start = Clock::now();
      const unveil::Picture picture = unveil::readPictureFile(argv[1]);
      const Clock::time_point decoded = Clock::now();
      {
        unveil::FileReplacement replacement(argv[2]);
        const std::unique_ptr<unveil::PictureWriter> writer = unveil::jpegFormat().openWriter(
            replacement, picture.width(), picture.height(), picture.kind(), picture.palette(), {});
        for (std::int32_t y = 0; y < picture.height(); y += 64) {
          writer->writeRows(picture.row(y), std::min(64, picture.height() - y));
        }
        writer->finish();
        replacement.commit();
      }
      const Clock::time_point end = Clock::now();
      decoding = std::min(decoding, std::chrono::duration<double>(decoded - start).count());
      encoding = std::min(encoding, std::chrono::duration<double>(end - decoded).count());
    }
    std::printf("%.3f %.3f\n", decoding, encoding);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "codec_timing: %s\n", failure.what());
    return 1;
  }
}
