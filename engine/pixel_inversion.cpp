#include "pixel_inversion.h"

#include <algorithm>
#include <array>
#include <exception>
#include <vector>

#include "channel_tables.h"
#include "power.h"
#include "row_bands.h"

namespace unveil {

namespace {

// Maps input to output through mapPixel(in, out); pixelFails(in) tells
// which input pixels raise a failure, pixelFailure(in) which one. Only the
// pixels before the first failing one in column-outer, row-inner order are
// written.
template <typename MapPixel, typename PixelFails, typename PixelFailure>
void mapPicture(const Picture& input, Picture& output, bool someValueFails, MapPixel mapPixel,
                PixelFails pixelFails, PixelFailure pixelFailure) {
  const std::int32_t width = input.width();
  const std::int32_t height = input.height();
  const std::size_t inStride = input.bytesPerPixel();
  const std::size_t outStride = output.bytesPerPixel();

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

  forRowBands(height, std::int64_t{width} * height, [&](std::int32_t firstRow, std::int32_t endRow, int) {
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      const std::uint8_t* in = input.row(y);
      std::uint8_t* out = output.row(y);
      const std::int32_t columns = failingColumn + (y < failingRow && failingColumn < width ? 1 : 0);
      for (std::int32_t x = 0; x < columns; ++x) mapPixel(in + x * inStride, out + x * outStride);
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
    struct Entry {
      std::array<std::uint8_t, 3> bytes{};
      std::exception_ptr failure;
    };
    std::array<Entry, 256> entries;
    for (std::size_t index = 0; index < palette.size(); ++index) {
      const Channels color = splitColor(palette[index]);
      entries[index].failure = tables.failureOf(color);
      if (!entries[index].failure) storeColor(output, tables.resultOf(color), entries[index].bytes.data());
    }
    const std::size_t outStride = output.bytesPerPixel();
    mapPicture(
        input, output, someValueFails,
        [&](const std::uint8_t* in, std::uint8_t* out) {
          std::copy_n(entries[*in].bytes.data(), outStride, out);
        },
        [&](const std::uint8_t* in) { return static_cast<bool>(entries[*in].failure); },
        [&](const std::uint8_t* in) { return entries[*in].failure; });
    return;
  }

  const auto& red = tables.channels[0].result;
  const auto& green = tables.channels[1].result;
  const auto& blue = tables.channels[2].result;
  const auto pixelFails = [&](const std::uint8_t* in) { return tables.fails(Channels{in[0], in[1], in[2]}); };
  const auto pixelFailure = [&](const std::uint8_t* in) { return tables.failureOf(Channels{in[0], in[1], in[2]}); };
  if (output.kind() == PictureKind::DirectColour) {
    mapPicture(
        input, output, someValueFails,
        [&](const std::uint8_t* in, std::uint8_t* out) {
          out[0] = red[in[0]];
          out[1] = green[in[1]];
          out[2] = blue[in[2]];
        },
        pixelFails, pixelFailure);
  } else {
    mapPicture(
        input, output, someValueFails,
        [&](const std::uint8_t* in, std::uint8_t* out) {
          out[0] = output.closestGreyIndex(packColor(red[in[0]], green[in[1]], blue[in[2]]));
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
      output.writePixel(i, j, packColor(clampByte(SOR), clampByte(SOG), clampByte(SOB)));
    }
  }
}

}  // namespace

void invertPixels(const Picture& input, Picture& output, const ChannelFormulas& formulas,
                  PixelPath path) {
  if (path == PixelPath::Reference) {
    invertPixelByPixel(input, output, formulas);
  } else {
    invertThroughTables(input, output, formulas);
  }
}

}  // namespace unveil
