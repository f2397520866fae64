#include "band_mapping.h"

#include <algorithm>
#include <stdexcept>

#include "row_bands.h"

namespace unveil {

// The inner loop: every pixel's colour samples through their tables, alpha
// copied. One instance per sample type and samples per pixel, so that the
// compiler sees a fixed stride.
template <typename Sample, int SamplesPerPixel>
void mapSamples(const BandMapping& mapping, const std::uint8_t* in, std::uint8_t* out,
                std::size_t pixels) {
  constexpr bool kColour = SamplesPerPixel >= 3;
  constexpr bool kAlpha = SamplesPerPixel == 2 || SamplesPerPixel == 4;
  const auto table = [&](int channel) {
    if constexpr (sizeof(Sample) == 1) {
      return mapping.bytes_[static_cast<std::size_t>(channel)].data();
    } else {
      return mapping.lookup_[static_cast<std::size_t>(channel)].data();
    }
  };
  const Sample* first = table(0);
  const Sample* second = kColour ? table(1) : first;
  const Sample* third = kColour ? table(2) : first;
  const auto* from = reinterpret_cast<const Sample*>(in);
  auto* to = reinterpret_cast<Sample*>(out);
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    const Sample* source = from + pixel * SamplesPerPixel;
    Sample* target = to + pixel * SamplesPerPixel;
    target[0] = first[source[0]];
    if constexpr (kColour) {
      target[1] = second[source[1]];
      target[2] = third[source[2]];
    }
    if constexpr (kAlpha) target[SamplesPerPixel - 1] = source[SamplesPerPixel - 1];
  }
}

template <typename Sample>
BandMapping::Mapper BandMapping::mapperOf(std::size_t samplesPerPixel) {
  switch (samplesPerPixel) {
    case 1:
      return mapSamples<Sample, 1>;
    case 2:
      return mapSamples<Sample, 2>;
    case 3:
      return mapSamples<Sample, 3>;
    default:
      return mapSamples<Sample, 4>;
  }
}

namespace {

// The colour of the pixel at `x` of a row: a grey's value (a palette
// index's grey) in all three channels.
Channels colourAt(const BandLayout& layout, const std::array<std::uint8_t, 256>& greys,
                  const std::uint8_t* row, std::int32_t x) {
  const std::size_t at = static_cast<std::size_t>(x) * layout.samplesPerPixel();
  std::int32_t samples[3];
  const int count = layout.colourChannels;
  for (int channel = 0; channel < count; ++channel) {
    samples[channel] = layout.bits == 16 ? reinterpret_cast<const std::uint16_t*>(row)[at + channel]
                                         : row[at + channel];
  }
  if (count == 3) return {samples[0], samples[1], samples[2]};
  const std::int32_t grey = layout.palette.empty() ? samples[0] : greys[samples[0]];
  return {grey, grey, grey};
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
  mapper_ = layout.bits == 16 ? mapperOf<std::uint16_t>(layout.samplesPerPixel())
                              : mapperOf<std::uint8_t>(layout.samplesPerPixel());
  keepBytes();
}

bool BandMapping::thenPress(const ChannelTables& tables) {
  if (tables.channelMaximum != layout_.maximum())
    throw std::invalid_argument("tables of another depth than the band's");
  if (tables.anyFails()) return false;
  follow(tables);
  return true;
}

void BandMapping::follow(const ChannelTables& tables) {
  if (tables.channelMaximum != layout_.maximum())
    throw std::invalid_argument("tables of another depth than the band's");
  if (layout_.colourChannels == 3) {
    for (int channel = 0; channel < 3; ++channel) {
      for (auto& value : lookup_[channel]) value = tables.channels[channel].result[value];
    }
  } else if (layout_.palette.empty()) {
    for (auto& value : lookup_[0]) {
      const Channels result = tables.resultOf({value, value, value});
      value = static_cast<std::uint16_t>(greyNearestMean(result.R, result.G, result.B));
    }
  } else {
    const std::array<std::uint8_t, 256> greys = greysOf(layout_.palette);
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
  const std::array<std::uint8_t, 256> greys = greysOf(layout.palette);

  // The first failing pixel: the smallest column holding one, and in it the
  // smallest row. Nothing is written before it is known.
  std::int32_t failingColumn = width;
  std::int32_t failingRow = height;
  if (tables.anyFails()) {
    std::vector<std::int32_t> firstFailingRow(static_cast<std::size_t>(width), height);
    for (std::int32_t y = 0; y < height; ++y) {
      const std::uint8_t* row = in.row(y);
      for (std::int32_t x = 0; x < width; ++x) {
        if (firstFailingRow[x] == height && tables.fails(colourAt(layout, greys, row, x)))
          firstFailingRow[x] = y;
      }
    }
    const auto found = std::find_if(firstFailingRow.begin(), firstFailingRow.end(),
                                    [height](std::int32_t row) { return row < height; });
    if (found != firstFailingRow.end()) {
      failingColumn = static_cast<std::int32_t>(found - firstFailingRow.begin());
      failingRow = *found;
    }
  }

  // The pixels before it hold only values that do not fail.
  BandMapping mapping(layout);
  mapping.follow(tables);
  const std::size_t rowBytes = layout.rowBytes(width);
  forRowBands(height, std::int64_t{width} * height,
              [&](std::int32_t firstRow, std::int32_t endRow, int) {
                for (std::int32_t y = firstRow; y < endRow; ++y) {
                  const std::int32_t columns =
                      failingColumn + (y < failingRow && failingColumn < width ? 1 : 0);
                  mapping.map(in.row(y), out + static_cast<std::size_t>(y) * rowBytes,
                              static_cast<std::size_t>(columns));
                }
              });
  if (failingColumn == width) return nullptr;
  return tables.failureOf(colourAt(layout, greys, in.row(failingRow), failingColumn));
}

}  // namespace unveil
