#pragma once

// Reading TIFF through libtiff: the first picture of a file, grey
// (min-is-black) or R, G, B, 8 or 16 bits per unsigned integer sample, with
// or without one unassociated alpha sample (an extra sample of unspecified
// meaning counts as one), interleaved samples, in strips or tiles, in any
// compression libtiff decodes (none, LZW, Deflate, PackBits among them).
// Everything else is refused with TiffFailure naming what the file holds:
// palette, CMYK, YCbCr, Lab or min-is-white pictures, floating-point,
// signed or other depths of samples, associated (premultiplied) alpha,
// several extra samples, separate planes. Rows come as stored; strips are
// read a row at a time and tiles a row of tiles at a time, never the whole
// picture.
//
// Failures: a file libtiff refuses throws TiffFailure with libtiff's
// reason; a header past Picture's limit throws PictureTooLargeFailure; a
// stream that cannot be read throws cannotOpenFailure.

#include <memory>
#include <optional>

#include "picture_format.h"

namespace unveil {

std::unique_ptr<PictureReader> openTiffReader(ByteSource source);

// The header of the source's first picture, wherever its directory lies
// (libtiff writes it after the pixels), without reading a row; nothing for
// a file the reader would refuse.
std::optional<PictureHeader> peekTiffHeader(ByteSource source);

}  // namespace unveil
