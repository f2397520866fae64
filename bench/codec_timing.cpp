// The two serial stages of unveil-cli's JPEG road, each timed alone on one
// thread, without start-up: decoding a JPEG file band by band, and encoding
// each band as unveil-cli's writing thread does (quality 100, bands of 64
// rows, straight into the file) right after it is decoded, so that it is
// as fresh in the caches as the reading thread leaves it. The output is a
// file that the benchmark script makes a link to /dev/null. The script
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
#include <vector>

#include "file_io.h"
#include "jpeg_format.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: codec_timing JPEG_FILE OUTPUT [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  constexpr std::int32_t kBandRows = 64;
  try {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    double bestDecoding = 1e9;
    double bestEncoding = 1e9;
    for (int run = 0; run < runs; ++run) {
      Seconds decoding{};
      Seconds encoding{};
      Clock::time_point start = Clock::now();
      const std::unique_ptr<unveil::PictureReader> reader =
          unveil::jpegFormat().openReader(argv[1]);
      std::vector<std::uint8_t> band(reader->rowBytes() * kBandRows);
      decoding += Clock::now() - start;
      start = Clock::now();
      unveil::FileReplacement replacement(argv[2]);
      const std::unique_ptr<unveil::PictureWriter> writer = unveil::jpegFormat().openWriter(
          replacement, reader->width(), reader->height(), reader->kind(), reader->palette(), {});
      encoding += Clock::now() - start;
      for (;;) {
        start = Clock::now();
        const std::int32_t rows = reader->readRows(band.data(), kBandRows);
        decoding += Clock::now() - start;
        start = Clock::now();
        if (rows == 0) {
          writer->finish();
          replacement.commit();
        } else {
          writer->writeRows(band.data(), rows);
        }
        encoding += Clock::now() - start;
        if (rows == 0) break;
      }
      bestDecoding = std::min(bestDecoding, decoding.count());
      bestEncoding = std::min(bestEncoding, encoding.count());
    }
    std::printf("%.3f %.3f\n", bestDecoding, bestEncoding);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "codec_timing: %s\n", failure.what());
    return 1;
  }
}
