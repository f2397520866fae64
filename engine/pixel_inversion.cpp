#include "pixel_inversion.h"

#include <algorithm>
#include <array>
#include <exception>
#include <stdexcept>
#include <vector>

#include "channel_tables.h"
#include "power.h"
#include "row_bands.h"
#include "row_lookup.h"

namespace unveil {

namespace {

// Maps input to output through mapRow(in, out, pixels); pixelFails(in)
// tells which input pixels raise a failure, pixelFailure(in) which one. Only
// the pixels before the first failing one in column-outer, row-inner order
// are written.
template <typename MapRow, typename PixelFails, typename PixelFailure>
void mapPicture(const Picture& input, Picture& output, bool someValueFails, MapRow mapRow,
                PixelFails pixelFails, PixelFailure pixelFailure) {
  const std::int32_t width = input.width();
  const std::int32_t height = input.height();
  const std::size_t inStride = input.bytesPerPixel();

  // The first failing pixel: the smallest column holding one, and in it the
  // smallest row.
  std::int32_t failingColumn = width;
  std::int32_t failingRow = height;
  if (someValueFails) {
    std::vector<std::int32_t> firstFailingRow(static_cast<std::size_t>(width), height);
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* in = input.row(y);
      for (std::int32_t x = 0; x < width; ++x) {
        if (firstFailingRow[x] == height && pixelFails(in + x * inStride)) firstFailingRow[x] = y;
      }
    }
    const auto found = std::find_if(firstFailingRow.begin(), firstFailingRow.end(),
                                    [height](std::int32_t row) { return row < height; });
    if (found != firstFailingRow.end()) {
      failingColumn = static_cast<std::int32_t>(found - firstFailingRow.begin());
      failingRow = *found;
    }
  }

  forRowBands(height, std::int64_t{width} * height,
              [&](std::int32_t firstRow, std::int32_t endRow, int) {
                for (std::int32_t y = firstRow; y < endRow; ++y) {
                  const std::uint8_t* in = input.row(y);
                  std::uint8_t* out = output.row(y);
                  const std::int32_t columns =
                      failingColumn + (y < failingRow && failingColumn < width ? 1 : 0);
                  mapRow(in, out, static_cast<std::size_t>(columns));
                }
              });

  if (failingColumn < width) {
    std::rethrow_exception(pixelFailure(input.row(failingRow) + failingColumn * inStride));
  }
}

// The output bytes of one result colour.
void storeColor(const Picture& output, const Channels& color, std::uint8_t* out) {
  if (output.kind() == PictureKind::DirectColour) {
    out[0] = static_cast<std::uint8_t>(color.R);
    out[1] = static_cast<std::uint8_t>(color.G);
    out[2] = static_cast<std::uint8_t>(color.B);
  } else {
    out[0] = output.closestGreyIndex(packColor(color.R, color.G, color.B));
  }
}

void invertThroughTables(const Picture& input, Picture& output, const ChannelFormulas& formulas) {
  const ChannelTables tables = ChannelTables::build(formulas);
  const bool someValueFails = tables.anyFails();

  if (input.kind() == PictureKind::GreyPalette) {
    // Per palette entry: its result bytes and its failure.
    const std::vector<PackedColor>& palette = input.palette();
    const std::size_t outStride = output.bytesPerPixel();
    std::array<std::uint8_t, 256 * 3> resultBytes{};
    std::array<std::exception_ptr, 256> failures;
    for (std::size_t index = 0; index < palette.size(); ++index) {
      const Channels color = splitColor(palette[index]);
      failures[index] = tables.failureOf(color);
      if (!failures[index])
        storeColor(output, tables.resultOf(color), &resultBytes[index * outStride]);
    }
    mapPicture(
        input, output, someValueFails,
        [&resultBytes, outStride](const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
          if (outStride == 1) return lookUpBytes(in, out, pixels, resultBytes.data());
          for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            std::copy_n(&resultBytes[in[pixel] * outStride], outStride, out + pixel * outStride);
          }
        },
        [&failures](const std::uint8_t* in) { return static_cast<bool>(failures[*in]); },
        [&failures](const std::uint8_t* in) { return failures[*in]; });
    return;
  }

  // The 8-bit results as bytes, for the byte lookups.
  std::array<std::array<std::uint8_t, kChannelValueCount>, 3> resultBytes{};
  for (int channel = 0; channel < 3; ++channel) {
    std::copy(tables.channels[channel].result.begin(), tables.channels[channel].result.end(),
              resultBytes[channel].begin());
  }
  const std::uint8_t* red = resultBytes[0].data();
  const std::uint8_t* green = resultBytes[1].data();
  const std::uint8_t* blue = resultBytes[2].data();
  const auto pixelFails = [&tables](const std::uint8_t* in) {
    return tables.fails(Channels{in[0], in[1], in[2]});
  };
  const auto pixelFailure = [&tables](const std::uint8_t* in) {
    return tables.failureOf(Channels{in[0], in[1], in[2]});
  };
  if (output.kind() == PictureKind::DirectColour) {
    mapPicture(
        input, output, someValueFails,
        [red, green, blue](const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
          lookUpRgb(in, out, pixels, red, green, blue);
        },
        pixelFails, pixelFailure);
  } else {
    mapPicture(
        input, output, someValueFails,
        [&output, red, green, blue](const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) {
          for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
            const std::uint8_t* color = in + 3 * pixel;
            out[pixel] =
                output.closestGreyIndex(packColor(red[color[0]], green[color[1]], blue[color[2]]));
          }
        },
        pixelFails, pixelFailure);
  }
}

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
  if (path == PixelPath::Reference) {
    invertPixelByPixel(input, output, formulas);
  } else {
    invertThroughTables(input, output, formulas);
  }
}

}  // namespace unveil
