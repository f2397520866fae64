#include "pixel_inversion.h"

#include <exception>
#include <stdexcept>

#include "band_mapping.h"
#include "channel_tables.h"

namespace unveil {

namespace {

// Pixel by pixel, exactly as the arithmetic reads.
void invertPixelByPixel(const Picture& input, Picture& output, const ChannelFormulas& formulas) {
  const std::int32_t width = input.width();
  const std::int32_t height = input.height();
  for (std::int32_t i = 0; i < width; ++i) {
    for (std::int32_t j = 0; j < height; ++j) {
      const Channels pixel = splitColor(input.readPixel(i, j));
      const StoredDouble lumR = formulas.toLinear(0, pixel.R);
      const StoredDouble lumG = formulas.toLinear(1, pixel.G);
      const StoredDouble lumB = formulas.toLinear(2, pixel.B);
      const std::int64_t SOR = formulas.solve(0, lumR);
      const std::int64_t SOG = formulas.solve(1, lumG);
      const std::int64_t SOB = formulas.solve(2, lumB);
      output.writePixel(i, j, packColor(clampChannel(SOR), clampChannel(SOG), clampChannel(SOB)));
    }
  }
}

}  // namespace

void invertPixels(const Picture& input, Picture& output, const ChannelFormulas& formulas,
                  PixelPath path) {
  // The slots always hold pictures of one size; a mismatch is a caller's
  // fault, not something to write past the end of a picture for.
  if (output.width() != input.width() || output.height() != input.height()) {
    throw std::invalid_argument("invertPixels: the output picture differs in size from the input");
  }
  if (path == PixelPath::Reference) return invertPixelByPixel(input, output, formulas);
  if (output.layout() != input.layout())
    throw std::invalid_argument("invertPixels: the output picture differs in kind from the input");
  const std::exception_ptr failure =
      pressWholeRows(BandView{input.layout(), input.row(0), input.width(), input.height()},
                     output.row(0), ChannelTables::build(formulas));
  if (failure) std::rethrow_exception(failure);
}

}  // namespace unveil
