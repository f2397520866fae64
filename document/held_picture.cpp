/*
 * Holds a picture either whole or as a base picture plus one lookup table per channel, which is
 * far smaller when the base is kept anyway. tablesBetween finds out whether such tables exist,
 * holdAsTables switches to them, and picture() rebuilds the pixels from them. The scan and the
 * rebuild both work in row bands; the scan gives each band its own tables and merges them
 * afterwards.
 */
#include "held_picture.h"

#include <algorithm>
#include <vector>

#include "row_bands.h"

namespace unveil {
namespace {

std::uint64_t pictureBytes(const Picture& picture) {
  // Widened before multiplying: 30000 by 30000 pixels of three bytes make 2,700,000,000, too many
  // for a signed 32-bit integer.
  return static_cast<std::uint64_t>(picture.width()) *
         static_cast<std::uint64_t>(picture.height()) * picture.bytesPerPixel();
}

Picture blankLike(const Picture& picture) {
  // The palette is carried over because the tables map stored bytes, which for a grey palette
  // picture are palette indices.
  return picture.kind() == PictureKind::GreyPalette
             ? Picture::greyPalette(picture.width(), picture.height(), picture.palette())
             : Picture::directColour(picture.width(), picture.height());
}

}  // namespace

std::uint64_t HeldPicture::bytes() const {
  if (whole_) return pictureBytes(*whole_);
  // The base is not counted here, so a caller that adds up memory has to account for it
  // separately.
  return tables_ ? sizeof(Tables) : 0;
}

std::shared_ptr<const Picture> HeldPicture::picture() const {
  // Returns null when nothing is held. A picture held as tables is built afresh on each call and
  // not kept.
  if (whole_ || !base_) return whole_;
  Picture made = blankLike(*base_);
  const int channels = static_cast<int>(made.bytesPerPixel());
  const auto width = static_cast<std::size_t>(made.width());
  const Picture& base = *base_;
  const Tables& tables = *tables_;
  const std::int64_t pixels = std::int64_t{made.width()} * made.height();
  forRowBands(made.height(), pixels, [&](std::int32_t first, std::int32_t end, int) {
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* from = base.row(y);
      std::uint8_t* to = made.row(y);
      for (std::size_t pixel = 0; pixel < width; ++pixel)
        for (int channel = 0; channel < channels; ++channel) {
          // Samples are interleaved: with three channels, channel 2 of pixel 5 is byte 17 of the
          // row.
          const std::size_t at = pixel * static_cast<std::size_t>(channels) + channel;
          to[at] = tables[static_cast<std::size_t>(channel)][from[at]];
        }
    }
  });
  return std::make_shared<const Picture>(std::move(made));
}

namespace {

// Per channel, the result of each value, or -1 while no sample had it.
using PartialTables = std::array<std::array<std::int16_t, 256>, 3>;

// Adds the rows' samples to the tables; false where a value meets a second
// result.
bool addRows(const Picture& base, const Picture& picture, std::int32_t first, std::int32_t end,
             PartialTables& tables) {
  const int channels = static_cast<int>(base.bytesPerPixel());
  const auto width = static_cast<std::size_t>(base.width());
  for (std::int32_t y = first; y < end; ++y) {
    const std::uint8_t* from = base.row(y);
    const std::uint8_t* to = picture.row(y);
    for (std::size_t pixel = 0; pixel < width; ++pixel)
      for (int channel = 0; channel < channels; ++channel) {
        const std::size_t at = pixel * static_cast<std::size_t>(channels) + channel;
        std::int16_t& result = tables[static_cast<std::size_t>(channel)][from[at]];
        // If 10 first led to 200, another 200 passes here and a 201 fails on the next line. The
        // unset mark -1 never equals a byte, so a first result falls through and is stored.
        if (result == to[at]) continue;
        if (result >= 0) return false;
        result = to[at];
      }
  }
  return true;
}

}  // namespace

std::optional<HeldPicture::Tables> HeldPicture::tablesBetween(const Picture& base,
                                                              const Picture& picture) {
  // Size and layout must match, because samples are compared byte by byte at the same offsets.
  if (base.width() != picture.width() || base.height() != picture.height() ||
      !(base.layout() == picture.layout()) || base.bytesPerPixel() > 3)
    return std::nullopt;
  PartialTables empty;
  for (auto& table : empty) table.fill(-1);
  // Each band fills tables of its own; they must agree where they meet.
  std::vector<PartialTables> bands(static_cast<std::size_t>(maximumRowBands()), empty);
  // Bands write their flags at the same time, so each needs an element of its own;
  // std::vector<bool> may pack neighbours into one word.
  std::vector<char> consistent(bands.size(), 1);
  forRowBands(base.height(), std::int64_t{base.width()} * base.height(),
              [&](std::int32_t first, std::int32_t end, int band) {
                const auto index = static_cast<std::size_t>(band);
                consistent[index] = addRows(base, picture, first, end, bands[index]) ? 1 : 0;
              });
  Tables tables{};
  // Merging happens inside band 0's tables, so that band merely meets itself. Bands that got no
  // rows still hold -1 everywhere and add nothing.
  PartialTables& merged = bands[0];
  for (std::size_t band = 0; band < bands.size(); ++band) {
    if (consistent[band] == 0) return std::nullopt;
    for (std::size_t channel = 0; channel < 3; ++channel)
      for (std::size_t value = 0; value < 256; ++value) {
        const std::int16_t result = bands[band][channel][value];
        if (result < 0) continue;
        // Bands can each be consistent and still disagree: 10 to 200 in one and 10 to 201 in
        // another rules tables out.
        if (merged[channel][value] >= 0 && merged[channel][value] != result) return std::nullopt;
        merged[channel][value] = result;
      }
  }
  // Values the base never contains become 0, which does no harm, as rebuilding from the same base
  // never looks them up.
  for (std::size_t channel = 0; channel < 3; ++channel)
    for (std::size_t value = 0; value < 256; ++value)
      tables[channel][value] =
          static_cast<std::uint8_t>(std::max<std::int16_t>(merged[channel][value], 0));
  return tables;
}

// The base must be the picture the tables were made from, and both pointers must be set, since
// picture() follows tables_ whenever base_ is there.
void HeldPicture::holdAsTables(std::shared_ptr<const Picture> base,
                               std::shared_ptr<const Tables> tables) {
  // Gives up this holder's share only; the buffer is freed once no one else shares it. It must go,
  // because picture() and bytes() prefer the whole picture.
  whole_.reset();
  base_ = std::move(base);
  tables_ = std::move(tables);
}

}  // namespace unveil
