// One press of each inversion, through the engine with plain slot objects:
// the table path on a 24-megapixel picture against the pixel-by-pixel
// reference path. The reference takes seconds per megapixel, so it runs on a
// 6000 × 100 band of the same picture and is compared per pixel.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "actions.h"
#include "additive_inversion.h"
#include "bench_pictures.h"
#include "multiplicative_inversion.h"
#include "plain_window.h"

namespace unveil::bench {
namespace {

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;
constexpr std::int32_t kReferenceBandHeight = 100;

// Made at the first call, which comes before a benchmark's timed loop, and then kept: the library
// may call a benchmark function several times while it settles the number of iterations.
const Picture& cameraPicture() {
  static const Picture picture = grainyCameraPicture(kWidth, kHeight);
  return picture;
}

// The whole sample squeezed into 100 rows, not 100 rows cut from cameraPicture(): 0.6 megapixels,
// a 40th of the large picture.
const Picture& referenceBand() {
  static const Picture band = grainyCameraPicture(kWidth, kReferenceBandHeight);
  return band;
}

struct Press {
  const char* name;
  const Inversion& inversion;
  CurveKind curve;
};

// main builds both the benchmark names and the summary's lookup keys from these names. The
// registered lambdas hold references into this array, so it must outlive the run.
const Press kPresses[] = {
    {"additive_srgb", kAdditiveInversion, CurveKind::Srgb},
    {"additive_measured", kAdditiveInversion, CurveKind::Measured},
    {"multiplicative_srgb", kMultiplicativeInversion, CurveKind::Srgb},
    {"multiplicative_measured", kMultiplicativeInversion, CurveKind::Measured},
};

// The sample picture's points in both panels.
void typeSamplePoints(PlainTextFields& fields) {
  const char* const white[3] = {"181", "128", "193"};
  const char* const black[3] = {"5", "72", "179"};
  for (const InversionPanel* panel : {&kAdditivePanel, &kMultiplicativePanel}) {
    for (int channel = 0; channel < 3; ++channel) {
      fields.setText(panel->white[channel], white[channel]);
      fields.setText(panel->black[channel], black[channel]);
    }
  }
}

void pressInversion(benchmark::State& state, const Press& press, const Picture& input,
                    PixelPath path) {
  // Fields, swatches and slots are new for each call and set up before the loop, so that the clock
  // leaves them out.
  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures(input);
  typeSamplePoints(fields);
  ActionContext context{fields, swatches, pictures, "."};
  for (auto _ : state) {
    // Each press starts from the same displayed picture, as after a restore.
    state.PauseTiming();
    pictures.copy(Slot::Image1, Slot::Image2);
    state.ResumeTiming();
    runInversion(context, press.inversion, press.curve, path);
  }
  const double pixels = static_cast<double>(input.width()) * input.height();
  // The library multiplies the value by the iterations, divides by the elapsed time and inverts
  // the result. For 24,000,000 pixels the value is 0.024; at 0.12 s a press the rate is 0.2 per
  // second, which inverts to 5 ns per pixel.
  state.counters["ns_per_pixel"] = benchmark::Counter(
      pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Sets no ns_per_pixel counter, so SummaryReporter passes it over and its time shows only in the
// library's own table.
void findPoints(benchmark::State& state) {
  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures(cameraPicture());
  ActionContext context{fields, swatches, pictures, "."};
  for (auto _ : state) findWhiteAndBlackPoints(context, kAdditivePanel);
}

// Collects each run's time per pixel for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto counter = run.counters.find("ns_per_pixel");
      // function_name is the name as registered. The full run name also carries suffixes such as
      // /iterations:1 and /real_time, with which the lookups in main would find nothing.
      if (counter != run.counters.end())
        nanosecondsPerPixel[run.run_name.function_name] = counter->second.value;
    }
  }
  std::map<std::string, double> nanosecondsPerPixel;
};

}  // namespace
}  // namespace unveil::bench

int main(int argc, char** argv) {
  using namespace unveil::bench;
  for (const Press& press : kPresses) {
    // Timed by the wall clock, since the default processor time would leave out work done on other
    // threads.
    benchmark::RegisterBenchmark((std::string("press_24mp_tables/") + press.name).c_str(),
                                 [&press](benchmark::State& state) {
                                   pressInversion(state, press, cameraPicture(),
                                                  unveil::PixelPath::Tables);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    // The iteration count is fixed at one, or the library would repeat this slow path until its
    // minimum time is filled.
    benchmark::RegisterBenchmark((std::string("press_band_reference/") + press.name).c_str(),
                                 [&press](benchmark::State& state) {
                                   pressInversion(state, press, referenceBand(),
                                                  unveil::PixelPath::Reference);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
  }
  benchmark::RegisterBenchmark("find_points_24mp", findPoints)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  benchmark::Initialize(&argc, argv);
  // Takes the place of the default console reporter, so it has to print the usual table as well as
  // collect.
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nOne press on %d x %d (%.1f MP):\n", kWidth, kHeight,
              kWidth * double{kHeight} / 1e6);
  std::printf("%-26s %12s %16s %10s\n", "inversion", "tables (s)", "reference (s)*", "speed-up");
  for (const Press& press : kPresses) {
    const auto tables =
        reporter.nanosecondsPerPixel.find(std::string("press_24mp_tables/") + press.name);
    const auto reference =
        reporter.nanosecondsPerPixel.find(std::string("press_band_reference/") + press.name);
    // A filter on the command line can leave out either benchmark of a pair; without both there is
    // no ratio to print.
    if (tables == reporter.nanosecondsPerPixel.end() ||
        reference == reporter.nanosecondsPerPixel.end())
      continue;
    // Both columns are for the whole picture: 5 ns per pixel over 24,000,000 pixels gives 0.12 s,
    // and a reference of 2000 ns gives 48 s, a speed-up of 400.
    const double pixels = kWidth * double{kHeight};
    std::printf("%-26s %12.4f %16.2f %9.0fx\n", press.name, tables->second * pixels * 1e-9,
                reference->second * pixels * 1e-9, reference->second / tables->second);
  }
  std::printf(
      "* reference time per pixel measured on a %d x %d band, scaled to the whole picture\n",
      kWidth, kReferenceBandHeight);
  benchmark::Shutdown();
  return 0;
}
