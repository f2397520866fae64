#pragma once

// JPEG decoding of a whole picture from memory, with JpegRowDecoder's
// settings, conversions and failures (see jpeg_row_decoder.h): three-component
// files give direct colour, one-component files a grey palette picture of
// libjpeg's 236-grey colour map, four-component files direct colour with
// R = C × K div 255, G = M × K div 255, B = Y × K div 255. A truncated file
// still decodes. A fatal libjpeg error throws JpegFailure; an empty buffer
// throws JpegFailure(42). It is jpegFormat()'s decode.

#include <cstdint>
#include <span>

#include "picture.h"

namespace unveil {

Picture decodeJpeg(std::span<const std::uint8_t> data);

}  // namespace unveil
