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
#include "bench_pictures.h"
#include "plain_window.h"

namespace unveil::bench {
namespace {

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;
constexpr std::int32_t kReferenceBandHeight = 100;

const Picture& cameraPicture() {
  static const Picture picture = grainyCameraPicture(kWidth, kHeight);
  return picture;
}

const Picture& referenceBand() {
  static const Picture band = grainyCameraPicture(kWidth, kReferenceBandHeight);
  return band;
}

struct Inversion {
  const char* name;
  bool additive;
  CurveKind curve;
};

const Inversion kInversions[] = {
    {"additive_srgb", true, CurveKind::Srgb},
    {"additive_measured", true, CurveKind::Measured},
    {"multiplicative_srgb", false, CurveKind::Srgb},
    {"multiplicative_measured", false, CurveKind::Measured},
};

void typeSamplePoints(PlainTextFields& fields) {
  const char* const white[3] = {"181", "128", "193"};
  const char* const black[3] = {"5", "72", "179"};
  for (int channel = 0; channel < 3; ++channel) {
    fields.setText(static_cast<Field>(5 + channel), white[channel]);
    fields.setText(static_cast<Field>(10 + channel), black[channel]);
    fields.setText(static_cast<Field>(14 + channel), white[channel]);
  }
}

void pressInversion(benchmark::State& state, const Inversion& inversion, const Picture& input,
                    PixelPath path) {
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
    if (inversion.additive) {
      runAdditiveInversion(context, inversion.curve, path);
    } else {
      runMultiplicativeInversion(context, inversion.curve, path);
    }
  }
  const double pixels = static_cast<double>(input.width()) * input.height();
  state.counters["ns_per_pixel"] = benchmark::Counter(
      pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void findPoints(benchmark::State& state) {
  PlainTextFields fields;
  PlainSwatches swatches;
  PictureSlots pictures(cameraPicture());
  ActionContext context{fields, swatches, pictures, "."};
  for (auto _ : state) findWhiteAndBlackPoints(context, Panel::Additive);
}

// Collects each run's time per pixel for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
 public:
  SummaryReporter() : ConsoleReporter(OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto counter = run.counters.find("ns_per_pixel");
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
  for (const Inversion& inversion : kInversions) {
    benchmark::RegisterBenchmark((std::string("press_24mp_tables/") + inversion.name).c_str(),
                                 [inversion](benchmark::State& state) {
                                   pressInversion(state, inversion, cameraPicture(),
                                                  unveil::PixelPath::Tables);
                                 })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark((std::string("press_band_reference/") + inversion.name).c_str(),
                                 [inversion](benchmark::State& state) {
                                   pressInversion(state, inversion, referenceBand(),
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
  SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  std::printf("\nOne press on %d x %d (%.1f MP):\n", kWidth, kHeight,
              kWidth * double{kHeight} / 1e6);
  std::printf("%-26s %12s %16s %10s\n", "inversion", "tables (s)", "reference (s)*", "speed-up");
  for (const Inversion& inversion : kInversions) {
    const auto tables =
        reporter.nanosecondsPerPixel.find(std::string("press_24mp_tables/") + inversion.name);
    const auto reference =
        reporter.nanosecondsPerPixel.find(std::string("press_band_reference/") + inversion.name);
    if (tables == reporter.nanosecondsPerPixel.end() ||
        reference == reporter.nanosecondsPerPixel.end())
      continue;
    const double pixels = kWidth * double{kHeight};
    std::printf("%-26s %12.4f %16.2f %9.0fx\n", inversion.name, tables->second * pixels * 1e-9,
                reference->second * pixels * 1e-9, reference->second / tables->second);
  }
  std::printf(
      "* reference time per pixel measured on a %d x %d band, scaled to the whole picture\n",
      kWidth, kReferenceBandHeight);
  benchmark::Shutdown();
  return 0;
}
