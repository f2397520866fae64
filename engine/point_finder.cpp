// The white and black point finder: per channel, the largest and the
// smallest 8-bit value over the displayed picture. The extremes are taken per
// channel independently, so neither point need be the colour of any pixel.

#include <algorithm>
#include <array>
#include <vector>

#include "actions.h"
#include "number_text.h"
#include "row_bands.h"

namespace unveil {

namespace {

struct ChannelExtremes {
  std::array<std::int32_t, 3> white{0, 0, 0};
  std::array<std::int32_t, 3> black{255, 255, 255};

  void include(const Channels& color) {
    const std::int32_t values[3] = {color.R, color.G, color.B};
    for (int channel = 0; channel < 3; ++channel) {
      white[channel] = std::max(white[channel], values[channel]);
      black[channel] = std::min(black[channel], values[channel]);
    }
  }
};

ChannelExtremes extremesOf(const Picture& picture) {
  ChannelExtremes extremes;
  const std::int32_t width = picture.width();
  if (picture.kind() == PictureKind::GreyPalette) {
    // Which palette entries occur, then their colours.
    std::array<bool, 256> used{};
    for (std::int32_t y = 0; y < picture.height(); ++y) {
      const std::uint8_t* row = picture.row(y);
      for (std::int32_t x = 0; x < width; ++x) used[row[x]] = true;
    }
    for (std::size_t index = 0; index < picture.palette().size(); ++index) {
      if (used[index]) extremes.include(splitColor(picture.palette()[index]));
    }
    return extremes;
  }
  // Per band, running extremes over blocks of 48 bytes (16 whole pixels), a
  // shape the compiler turns into vector instructions; folded into the three
  // channels at the end.
  constexpr std::size_t kBlock = 48;
  struct BandExtremes {
    std::array<std::uint8_t, kBlock> high;
    std::array<std::uint8_t, kBlock> low;
  };
  std::vector<BandExtremes> bands(static_cast<std::size_t>(maximumRowBands()));
  for (BandExtremes& band : bands) {
    band.high.fill(0);
    band.low.fill(255);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  const int used = forRowBands(
      picture.height(), std::int64_t{width} * picture.height(),
      [&](std::int32_t firstRow, std::int32_t endRow, int bandIndex) {
        BandExtremes& band = bands[static_cast<std::size_t>(bandIndex)];
        for (std::int32_t y = firstRow; y < endRow; ++y) {
          const std::uint8_t* row = picture.row(y);
          std::size_t offset = 0;
          for (; offset + kBlock <= rowBytes; offset += kBlock) {
            for (std::size_t k = 0; k < kBlock; ++k) {
              band.high[k] = std::max(band.high[k], row[offset + k]);
              band.low[k] = std::min(band.low[k], row[offset + k]);
            }
          }
          for (std::size_t k = 0; offset + k < rowBytes; ++k) {
            band.high[k] = std::max(band.high[k], row[offset + k]);
            band.low[k] = std::min(band.low[k], row[offset + k]);
          }
        }
      });
  for (int bandIndex = 0; bandIndex < used; ++bandIndex) {
    const BandExtremes& band = bands[static_cast<std::size_t>(bandIndex)];
    for (std::size_t k = 0; k < kBlock; ++k) {
      const std::size_t channel = k % 3;
      extremes.white[channel] = std::max<std::int32_t>(extremes.white[channel], band.high[k]);
      extremes.black[channel] = std::min<std::int32_t>(extremes.black[channel], band.low[k]);
    }
  }
  return extremes;
}

}  // namespace

void findWhiteAndBlackPoints(ActionContext& context, Panel panel) {
  // After an inversion that failed inside its pixel loop this shows, and
  // measures, the partly written work picture.
  context.pictures.copy(Slot::Image1, Slot::Image3);
  const ChannelExtremes extremes = extremesOf(context.pictures.picture(Slot::Image1));

  const bool additive = panel == Panel::Additive;
  const Field whiteFields[3] = {additive ? Field::Edit5 : Field::Edit14, additive ? Field::Edit6 : Field::Edit15,
                                additive ? Field::Edit7 : Field::Edit16};
  const Field blackFields[3] = {additive ? Field::Edit10 : Field::Edit17,
                                additive ? Field::Edit11 : Field::Edit18,
                                additive ? Field::Edit12 : Field::Edit19};
  for (int channel = 0; channel < 3; ++channel) {
    context.fields.setText(whiteFields[channel], IntToStr(extremes.white[channel]));
  }
  for (int channel = 0; channel < 3; ++channel) {
    context.fields.setText(blackFields[channel], IntToStr(extremes.black[channel]));
  }
}

}  // namespace unveil
