// unveil-cli's --depth 16 road for a JPEG, in process and without start-up:
// the input read as its codec stores it (8 bits, widened for the output) and
// read at its full depth (decoded from its coefficients in floating point),
// each inverted with the points given (or found, with "found") and written
// to OUTPUT at 16 bits, so that the two are timed in one run: the elapsed
// time and the processor time of every thread (which moves much less on a
// machine shared with other work).
//
//   jpeg_depth_timing INPUT OUTPUT [RUNS] [found]
//     →   "STORED_SECONDS FULL_SECONDS STORED_CPU_SECONDS FULL_CPU_SECONDS",
//         each the best of RUNS

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

#include "additive_inversion.h"
#include "extended.h"
#include "file_inversion.h"
#include "picture_input.h"

namespace {

struct Timing {
  double seconds = 1e9;
  double processorSeconds = 1e9;
};

Timing bestOf(const unveil::FileTask& task, const unveil::Settings& settings, int runs) {
  using Clock = std::chrono::steady_clock;
  Timing best;
  for (int run = 0; run < runs; ++run) {
    const Clock::time_point start = Clock::now();
    const std::clock_t processorStart = std::clock();
    const unveil::PictureInput input(task.input);
    unveil::FileOutcome outcome;
    unveil::invertFile(task, settings, input, outcome);
    best.seconds =
        std::min(best.seconds, std::chrono::duration<double>(Clock::now() - start).count());
    best.processorSeconds =
        std::min(best.processorSeconds, double(std::clock() - processorStart) / CLOCKS_PER_SEC);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: jpeg_depth_timing INPUT OUTPUT [RUNS] [found]\n");
    return 2;
  }
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
  const bool found = argc > 4 && std::strcmp(argv[4], "found") == 0;
  try {
    unveil::establishNumericEnvironment();
    unveil::Settings settings;
    settings.inversion = &unveil::kAdditiveInversion;
    if (!found) {
      settings.white = unveil::RowTexts{"181", "128", "193"};
      settings.black = unveil::RowTexts{"5", "72", "179"};
    }
    settings.depth = 16;
    const unveil::FileTask task{argv[1], argv[2]};
    settings.readDepth = unveil::ReadDepth::Stored;
    const Timing stored = bestOf(task, settings, runs);
    settings.readDepth = unveil::ReadDepth::Full;
    const Timing full = bestOf(task, settings, runs);
    std::printf("%.3f %.3f %.3f %.3f\n", stored.seconds, full.seconds, stored.processorSeconds,
                full.processorSeconds);
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "jpeg_depth_timing: %s\n", failure.what());
    return 1;
  }
}
