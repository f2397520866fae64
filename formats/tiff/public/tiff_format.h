#pragma once

// TIFF through libtiff, the one header of formats/tiff/ that others
// include: files recognised by the byte order mark and 42 of classic TIFF
// or 43 of BigTIFF ("II*\0", "MM\0*"); output names: .tif, .tiff. The reader
// (tiff_reader.h) takes the first picture of grey or R, G, B samples of 8 or
// 16 bits, the writer (tiff_writer.h) stores the same kinds, losslessly, and
// the metadata lives in the tags of tiff_metadata.h.

#include "picture_format.h"

namespace unveil {

const PictureFormat& tiffFormat();

}  // namespace unveil
