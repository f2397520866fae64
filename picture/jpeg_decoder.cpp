#include "jpeg_decoder.h"

#include "jpeg_row_decoder.h"

namespace unveil {

Picture decodeJpeg(std::span<const std::uint8_t> data) {
  JpegRowDecoder decoder(data);
  Picture picture = decoder.kind() == PictureKind::GreyPalette
                        ? Picture::greyPalette(decoder.width(), decoder.height(), decoder.palette())
                        : Picture::directColour(decoder.width(), decoder.height());
  // The picture's rows lie one after another, as readRows writes them.
  decoder.readRows(picture.row(0), decoder.height());
  return picture;
}

}  // namespace unveil
