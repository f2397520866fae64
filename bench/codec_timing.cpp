// The two serial stages of unveil-cli's road for a file, each timed alone
// on one thread, without start-up: decoding the input band by band, and
// encoding each band as unveil-cli's writing thread does (the output's
// format by its name, the input's layout, bands of 64 rows, straight into
// the file) right after it is decoded, so that it is as fresh in the caches
// as the reading thread leaves it. The benchmark script times the encoding
// of a result's pixels with it, which bounds what two cores can do: for a
// JPEG into a link to /dev/null, for a 16-bit TIFF into a file (a TIFF
// writer goes back in its file).
//
//   codec_timing INPUT OUTPUT [RUNS]   →   "DECODE_SECONDS ENCODE_SECONDS", each the best of
//   RUNS

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "file_io.h"
#include "format_registry.h"
#include "picture_input.h"
#include "pixel_allocator.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: codec_timing INPUT OUTPUT [RUNS]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  try {
    using Clock = std::chrono::steady_clock;
    using Seconds = std::chrono::duration<double>;
    const unveil::PictureFormat* outputFormat = unveil::formatForOutputName(argv[2]);
    if (outputFormat == nullptr) {
      std::fprintf(stderr, "codec_timing: %s names no format\n", argv[2]);
      return 2;
    }
    double bestDecoding = 1e9;
    double bestEncoding = 1e9;
    for (int run = 0; run < runs; ++run) {
      Seconds decoding{};
      Seconds encoding{};
      Clock::time_point start = Clock::now();
      const unveil::PictureInput input(argv[1]);
      const std::unique_ptr<unveil::PictureReader> reader = input.openReader();
      unveil::PixelMemory band(reader->rowBytes() * unveil::kBandRows);
      decoding += Clock::now() - start;
      start = Clock::now();
      unveil::FileReplacement replacement(argv[2]);
      const std::unique_ptr<unveil::PictureWriter> writer =
          outputFormat->openWriter(replacement, reader->width(), reader->height(),
                                   unveil::withoutPalette(reader->layout()), {});
      encoding += Clock::now() - start;
      const bool palette = !reader->layout().palette.empty();
      for (;;) {
        start = Clock::now();
        const std::int32_t rows = reader->readRows(band.data(), unveil::kBandRows);
        decoding += Clock::now() - start;
        start = Clock::now();
        if (rows == 0) {
          writer->finish();
          replacement.commit();
        } else {
          if (palette) {
            unveil::convertPixels(band.data(), reader->layout(), band.data(),
                                  unveil::withoutPalette(reader->layout()),
                                  static_cast<std::size_t>(reader->width()) * rows);
          }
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
