/*
 * Turns presses into lookup tables and runs rows of samples through them. BandMapping starts from
 * the identity, follow chains each press's results into lookup_, and map sends pixels through the
 * loop chosen for the layout at construction. pressWholeRows builds such a mapping for a single
 * press, after searching the rows for the first pixel whose values fail, so that the writing can
 * stop there. Whatever changes lookup_ must end with keepBytes, because the 8-bit loops read
 * bytes_ instead.
 */
#include "band_mapping.h"

#include <algorithm>
#include <stdexcept>

#include "row_bands.h"
#include "sample_walk.h"

namespace unveil {

// The inner loop: every pixel's colour samples through their tables, alpha
// copied. One instance per form, so that the compiler sees a fixed stride.
template <typename Form>
void mapSamples(const BandMapping& mapping, const std::uint8_t* in, std::uint8_t* out,
                std::size_t pixels) {
  using Sample = typename Form::Sample;
  constexpr std::size_t kStride = Form::kSamplesPerPixel;
  const auto table = [&](int channel) {
    if constexpr (sizeof(Sample) == 1) {
      return mapping.bytes_[static_cast<std::size_t>(channel)].data();
    } else {
      return mapping.lookup_[static_cast<std::size_t>(channel)].data();
    }
  };
  const Sample* first = table(0);
  // A grey layout fills the first table alone, so the other two are not asked for.
  const Sample* second = Form::kGrey ? first : table(1);
  const Sample* third = Form::kGrey ? first : table(2);
  const auto* from = reinterpret_cast<const Sample*>(in);
  auto* to = reinterpret_cast<Sample*>(out);
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    const Sample* source = from + pixel * kStride;
    Sample* target = to + pixel * kStride;
    // Each sample is read before its own place is written, and no other pixel is touched, which
    // lets in and out be the same rows.
    target[0] = first[source[0]];
    if constexpr (!Form::kGrey) {
      target[1] = second[source[1]];
      target[2] = third[source[2]];
    }
    if constexpr (Form::kAlpha) target[kStride - 1] = source[kStride - 1];
  }
}

namespace {

// The colour of the pixel at (x, y): a grey's (a palette index's grey) in
// all three channels.
Channels colourAt(const BandView& rows, std::int32_t x, std::int32_t y) {
  Channels colour{};
  walkSamples(BandView{rows.layout, rows.row(y), rows.width, 1}, x, 1,
              [&colour](const auto& pixel) { colour = pixel.run(0).colour(0); });
  return colour;
}

}  // namespace

BandMapping::BandMapping(const BandLayout& layout) : layout_(layout) {
  if (layout.colourChannels != 1 && layout.colourChannels != 3)
    throw std::invalid_argument("a band holds 1 or 3 colour channels");
  if (!layout.palette.empty()) closestIndexBySum_ = closestGreyIndexBySum(layout.palette);
  std::vector<std::uint16_t> identity(static_cast<std::size_t>(layout.maximum()) + 1);
  for (std::size_t value = 0; value < identity.size(); ++value)
    identity[value] = static_cast<std::uint16_t>(value);
  for (int channel = 0; channel < layout.colourChannels; ++channel) lookup_[channel] = identity;
  mapper_ = withStoredForm(layout, [](auto form) -> Mapper { return mapSamples<decltype(form)>; });
  keepBytes();
}

bool BandMapping::thenPress(const ChannelTables& tables) {
  if (tables.channelMaximum != layout_.maximum())
    throw std::invalid_argument("tables of another depth than the band's");
  // Tested before anything changes, and over the whole tables, even for values the mapping does
  // not yield.
  if (tables.anyFails()) return false;
  follow(tables);
  return true;
}

void BandMapping::follow(const ChannelTables& tables) {
  if (tables.channelMaximum != layout_.maximum())
    throw std::invalid_argument("tables of another depth than the band's");
  if (layout_.colourChannels == 3) {
    for (int channel = 0; channel < 3; ++channel) {
      // The entry already holds what earlier presses made of the sample, so looking it up again
      // chains the presses: if 10 went to 20 and the tables send 20 to 35, 10 now goes to 35.
      for (auto& value : lookup_[channel]) value = tables.channels[channel].result[value];
    }
  } else if (layout_.palette.empty()) {
    for (auto& value : lookup_[0]) {
      const Channels result = tables.resultOf({value, value, value});
      value = static_cast<std::uint16_t>(greyNearestMean(result.R, result.G, result.B));
    }
  } else {
    const std::array<std::uint8_t, 256> greys = greysOf(layout_.palette);
    // The entries are palette indices, not greys: each goes to its grey, through the tables, and
    // back to an index by the sum of the three results.
    for (auto& index : lookup_[0]) {
      const std::int32_t grey = greys[index];
      const Channels result = tables.resultOf({grey, grey, grey});
      index = closestIndexBySum_[static_cast<std::size_t>(result.R + result.G + result.B)];
    }
  }
  keepBytes();
}

void BandMapping::keepBytes() {
  if (layout_.bits == 8) {
    for (int channel = 0; channel < layout_.colourChannels; ++channel)
      bytes_[channel].assign(lookup_[channel].begin(), lookup_[channel].end());
  }
}

void BandMapping::map(const std::uint8_t* in, std::uint8_t* out, std::size_t pixels) const {
  mapper_(*this, in, out, pixels);
}

std::exception_ptr pressWholeRows(const BandView& in, std::uint8_t* out,
                                  const ChannelTables& tables) {
  const BandLayout& layout = in.layout;
  const std::int32_t width = in.width;
  const std::int32_t height = in.height;

  // The first failing pixel: the smallest column holding one, and in it the
  // smallest row. Nothing is written before it is known.
  std::int32_t failingColumn = width;
  std::int32_t failingRow = height;
  if (tables.anyFails()) {
    std::vector<std::int32_t> firstFailingRow(static_cast<std::size_t>(width), height);
    walkSamples(in, [&](const auto& rows) {
      for (const auto run : rows) {
        for (std::size_t x = 0; x < run.pixels; ++x) {
          // Rows come from the top down, so a column's first hit is its smallest row, and later
          // rows skip the test.
          if (firstFailingRow[x] == height && tables.fails(run.colour(x)))
            firstFailingRow[x] = run.y;
        }
      }
    });
    // The leftmost column wins whatever its row: failures at column 5, row 2 and at column 3, row
    // 90 give column 3, row 90.
    const auto found = std::find_if(firstFailingRow.begin(), firstFailingRow.end(),
                                    [height](std::int32_t row) { return row < height; });
    if (found != firstFailingRow.end()) {
      failingColumn = static_cast<std::int32_t>(found - firstFailingRow.begin());
      failingRow = *found;
    }
  }

  // The pixels before it hold only values that do not fail.
  BandMapping mapping(layout);
  // thenPress would refuse tables holding a failing value, so follow is called directly.
  mapping.follow(tables);
  const std::size_t rowBytes = layout.rowBytes(width);
  forRowBands(height, std::int64_t{width} * height,
              [&](std::int32_t firstRow, std::int32_t endRow, int) {
                for (std::int32_t y = firstRow; y < endRow; ++y) {
                  // Rows above the failing one take in its column too. With the failure at column
                  // 3, row 90, rows 0 to 89 get 4 pixels and the rest 3; with no failure, every
                  // row gets width pixels.
                  const std::int32_t columns =
                      failingColumn + (y < failingRow && failingColumn < width ? 1 : 0);
                  mapping.map(in.row(y), out + static_cast<std::size_t>(y) * rowBytes,
                              static_cast<std::size_t>(columns));
                }
              });
  if (failingColumn == width) return nullptr;
  // The failing pixel was not written, so its colour is still the original even where out is the
  // same rows as in.
  return tables.failureOf(colourAt(in, failingColumn, failingRow));
}

}  // namespace unveil
