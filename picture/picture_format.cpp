#include "picture_format.h"

namespace unveil {

Picture pictureForRowsOf(const PictureReader& reader, std::int32_t rows) {
  return reader.kind() == PictureKind::GreyPalette
             ? Picture::greyPalette(reader.width(), rows, reader.palette())
             : Picture::directColour(reader.width(), rows);
}

Picture PictureFormat::decode(std::span<const std::uint8_t> bytes) const {
  const std::unique_ptr<PictureReader> reader = openReader(bytes);
  Picture picture = pictureForRowsOf(*reader, reader->height());
  // The picture's rows lie one after another, as readRows writes them.
  reader->readRows(picture.row(0), reader->height());
  return picture;
}

std::vector<std::uint8_t> PictureFormat::encode(const Picture& picture) const {
  std::vector<std::uint8_t> bytes;
  const std::unique_ptr<PictureWriter> writer =
      openWriter(bytes, picture.width(), picture.height(), picture.kind(), picture.palette());
  // The picture's rows lie one after another, as writeRows takes them.
  writer->writeRows(picture.row(0), picture.height());
  writer->finish();
  return bytes;
}

}  // namespace unveil
