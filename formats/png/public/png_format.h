#pragma once

// Lossless PNG through libpng, the one header of formats/png/ that others
// include: files recognised by the eight-byte PNG signature; output names:
// .png. The reader (png_reader.h) gives the samples as stored, the writer
// (png_writer.h) stores grey or R, G, B, with or without alpha, at 8 or 16
// bits, and the metadata goes into the chunks of png_metadata.h.

#include "picture_format.h"

namespace unveil {

const PictureFormat& pngFormat();

}  // namespace unveil
