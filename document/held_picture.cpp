#include "held_picture.h"

#include "row_bands.h"

namespace unveil {
namespace {

std::uint64_t pictureBytes(const Picture& picture) {
  return static_cast<std::uint64_t>(picture.width()) *
         static_cast<std::uint64_t>(picture.height()) * picture.bytesPerPixel();
}

Picture blankLike(const Picture& picture) {
  return picture.kind() == PictureKind::GreyPalette
             ? Picture::greyPalette(picture.width(), picture.height(), picture.palette())
             : Picture::directColour(picture.width(), picture.height());
}

}  // namespace

std::uint64_t HeldPicture::bytes() const {
  if (whole_) return pictureBytes(*whole_);
  return tables_ ? sizeof(Tables) : 0;
}

std::shared_ptr<const Picture> HeldPicture::picture() const {
  if (whole_ || !base_) return whole_;
  Picture made = blankLike(*base_);
  const std::size_t channels = made.bytesPerPixel();
  const std::size_t rowBytes = static_cast<std::size_t>(made.width()) * channels;
  const Picture& base = *base_;
  const Tables& tables = *tables_;
  const std::int64_t pixels = std::int64_t{made.width()} * made.height();
  forRowBands(made.height(), pixels, [&](std::int32_t first, std::int32_t end, int) {
    for (std::int32_t y = first; y < end; ++y) {
      const std::uint8_t* from = base.row(y);
      std::uint8_t* to = made.row(y);
      for (std::size_t index = 0; index < rowBytes; ++index)
        to[index] = tables[index % channels][from[index]];
    }
  });
  return std::make_shared<const Picture>(std::move(made));
}

std::optional<HeldPicture::Tables> HeldPicture::tablesBetween(const Picture& base,
                                                              const Picture& picture) {
  if (base.width() != picture.width() || base.height() != picture.height() ||
      !(base.layout() == picture.layout()) || base.bytesPerPixel() > 3)
    return std::nullopt;
  const std::size_t channels = base.bytesPerPixel();
  const std::size_t rowBytes = static_cast<std::size_t>(base.width()) * channels;
  Tables tables{};
  // Which values of each channel have their result set yet.
  std::array<std::array<bool, 256>, 3> seen{};
  for (std::int32_t y = 0; y < base.height(); ++y) {
    const std::uint8_t* from = base.row(y);
    const std::uint8_t* to = picture.row(y);
    for (std::size_t index = 0; index < rowBytes; ++index) {
      const std::size_t channel = index % channels;
      std::uint8_t& result = tables[channel][from[index]];
      bool& known = seen[channel][from[index]];
      if (!known) {
        result = to[index];
        known = true;
      } else if (result != to[index]) {
        return std::nullopt;
      }
    }
  }
  return tables;
}

void HeldPicture::holdAsTables(std::shared_ptr<const Picture> base,
                               std::shared_ptr<const Tables> tables) {
  whole_.reset();
  base_ = std::move(base);
  tables_ = std::move(tables);
}

}  // namespace unveil
