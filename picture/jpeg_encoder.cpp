/*
 * Encodes a picture by feeding its rows to a row encoder, then finishing it and copying out the
 * bytes. Direct-colour rows go in with one call; palette pictures are expanded to RGB one row at a
 * time.
 */
#include "jpeg_encoder.h"

#include "jpeg_row_encoder.h"

namespace unveil {

std::vector<std::uint8_t> encodeJpeg(const Picture& picture, int quality) {
  JpegRowEncoder encoder(picture.width(), picture.height(), quality);
  if (picture.kind() == PictureKind::DirectColour) {
    // The picture's rows lie one after another, as writeRows takes them.
    encoder.writeRows(picture.row(0), picture.height());
  } else {
    std::vector<std::uint8_t> rgbRow(static_cast<std::size_t>(picture.width()) * 3);
    for (std::int32_t y = 0; y < picture.height(); ++y) {
      const std::uint8_t* indexes = picture.row(y);
      for (std::int32_t x = 0; x < picture.width(); ++x) {
        // Only the red part of the palette entry is read, which relies on the palette being grey.
        const auto grey = static_cast<std::uint8_t>(splitColor(picture.palette()[indexes[x]]).R);
        rgbRow[3 * static_cast<std::size_t>(x)] = grey;
        rgbRow[3 * static_cast<std::size_t>(x) + 1] = grey;
        rgbRow[3 * static_cast<std::size_t>(x) + 2] = grey;
      }
      encoder.writeRows(rgbRow.data(), 1);
    }
  }
  encoder.finish();
  const std::span<const std::uint8_t> bytes = encoder.bytes();
  // Copied because the span is only a view and the encoder ends with this function.
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace unveil
