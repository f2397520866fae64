// Each reader of a band's samples on every layout: the point finder (the
// extremes, and the histograms when a share is left out), the area measure,
// the block means, the mapping through a press's tables and a whole-picture
// press whose tables fail for some value (which scans for the first failing
// pixel). The camera picture's 6000 × 500 rows in each layout: its greys
// (a palette's indices) are its red channel, 16 bits add a fine grain below
// the 8-bit value, and alpha is opaque.

#include <benchmark/benchmark.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "area_measure.h"
#include "band_mapping.h"
#include "bench_pictures.h"
#include "block_points.h"
#include "channel_tables.h"
#include "point_finder.h"

namespace unveil::bench {
namespace {

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 500;

// 256 greys, the square of each index over 255: a palette whose greys are
// not its indices.
std::vector<PackedColor> squaredGreys() {
  std::vector<PackedColor> palette;
  for (std::int32_t index = 0; index < 256; ++index) {
    const std::int32_t grey = index * index / 255;
    palette.push_back(packColor(grey, grey, grey));
  }
  return palette;
}

struct Layout {
  std::string name;
  BandLayout layout;
};

// 8 and 16 bits, R, G, B and grey, without and with alpha, and the two
// palettes.
std::vector<Layout> everyLayout() {
  std::vector<Layout> layouts;
  for (const int bits : {8, 16}) {
    for (const int colourChannels : {3, 1}) {
      for (const bool alpha : {false, true}) {
        layouts.push_back({std::to_string(bits) + (colourChannels == 3 ? "_rgb" : "_grey") +
                               (alpha ? "_alpha" : ""),
                           {colourChannels, alpha, bits, {}}});
      }
    }
  }
  layouts.push_back({"8_palette", {1, false, 8, everyGreyPalette()}});
  layouts.push_back({"8_palette_uneven", {1, false, 8, squaredGreys()}});
  return layouts;
}

// The rows of one layout, made when first asked for and kept while the
// benchmarks of that layout run.
const std::vector<std::uint8_t>& rowsOf(const BandLayout& layout) {
  static const Picture camera = grainyCameraPicture(kWidth, kHeight);
  static const BandLayout* made = nullptr;
  static std::vector<std::uint8_t> rows;
  if (made == &layout) return rows;
  made = &layout;
  rows.assign(layout.rowBytes(kWidth) * kHeight, 0);
  std::uint32_t state = 5;
  const std::size_t stride = layout.samplesPerPixel();
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      for (std::size_t sample = 0; sample < stride; ++sample) {
        const bool alpha = sample == static_cast<std::size_t>(layout.colourChannels);
        std::uint32_t value = alpha ? 255 : camera.row(y)[3 * static_cast<std::size_t>(x) + sample];
        const std::size_t at = (static_cast<std::size_t>(y) * kWidth + x) * stride + sample;
        if (layout.bits == 8) {
          rows[at] = static_cast<std::uint8_t>(value);
          continue;
        }
        state = state * 1664525u + 1013904223u;
        value = alpha ? 65535 : value * 256 + (state >> 24);
        const auto wide = static_cast<std::uint16_t>(value);
        std::memcpy(rows.data() + 2 * at, &wide, 2);
      }
    }
  }
  return rows;
}

// Fails for one value of the red channel and maps every other to its
// complement.
class OneFailingValue final : public ChannelFormulas {
 public:
  explicit OneFailingValue(std::int32_t maximum) : maximum_(maximum) {}
  StoredDouble toLinear(int channel, std::int32_t value) const override {
    if (channel == 0 && value == maximum_ / 3) throw std::runtime_error("fails");
    return static_cast<double>(value);
  }
  std::int64_t solve(int, StoredDouble linear) const override {
    return maximum_ - static_cast<std::int64_t>(linear.value());
  }

 private:
  std::int32_t maximum_;
};

template <typename Measure>
void measure(benchmark::State& state, const BandLayout& layout, Measure run) {
  const std::vector<std::uint8_t>& rows = rowsOf(layout);
  const BandView view{layout, rows.data(), kWidth, kHeight};
  for (auto _ : state) run(view);
  state.counters["ns_per_pixel"] = benchmark::Counter(
      kWidth * double{kHeight} * 1e-9,
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void registerLayout(const Layout& entry) {
  const BandLayout& layout = entry.layout;
  const std::int32_t maximum = layout.maximum();
  const auto add = [&](const char* what, auto run) {
    benchmark::RegisterBenchmark(
        (std::string(what) + "/" + entry.name).c_str(),
        [&layout, run](benchmark::State& state) { measure(state, layout, run); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  };
  add("extremes", [maximum](const BandView& view) {
    PointMeasure points(ClipShare{}, maximum);
    points.include(view);
    benchmark::DoNotOptimize(points.points());
  });
  add("histograms", [maximum](const BandView& view) {
    PointMeasure points(ClipShare{5'000}, maximum);
    points.include(view);
    benchmark::DoNotOptimize(points.points());
  });
  add("area", [maximum](const BandView& view) {
    AreaMeasure area({0, 0, kWidth, kHeight}, maximum);
    area.include(view, 0);
    benchmark::DoNotOptimize(area.mean());
  });
  add("block_means", [maximum](const BandView& view) {
    BlockPoints means(BlockRule{8, 8}, maximum);
    means.include(view);
    benchmark::DoNotOptimize(means.points());
  });
  add("mapping", [&layout](const BandView& view) {
    static std::vector<std::uint8_t> out;
    out.resize(layout.rowBytes(kWidth) * kHeight);
    BandMapping mapping(layout);
    mapping.map(view.rows, out.data(), static_cast<std::size_t>(kWidth) * kHeight);
    benchmark::DoNotOptimize(out.data());
  });
  add("press_failing", [&layout, maximum](const BandView& view) {
    static std::vector<std::uint8_t> out;
    static ChannelTables tables;
    if (tables.channelMaximum != maximum || tables.channels[0].result.empty())
      tables = ChannelTables::build(OneFailingValue(maximum), maximum);
    out.resize(layout.rowBytes(kWidth) * kHeight);
    benchmark::DoNotOptimize(pressWholeRows(view, out.data(), tables));
  });
}

}  // namespace
}  // namespace unveil::bench

int main(int argc, char** argv) {
  // Registered benchmarks keep a reference to their layout.
  static const std::vector<unveil::bench::Layout> layouts = unveil::bench::everyLayout();
  for (const unveil::bench::Layout& layout : layouts) unveil::bench::registerLayout(layout);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
