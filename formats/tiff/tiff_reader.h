#pragma once

// Reading TIFF through libtiff: a file of one page, grey (min-is-black) or
// R, G, B, 8 or 16 bits per unsigned integer sample, with or without one
// unassociated alpha sample (an extra sample of unspecified meaning counts
// as one, and its layout says so), interleaved or in separate planes, in
// strips or tiles, in any compression libtiff decodes (none, LZW, Deflate,
// PackBits among them); and JPEG-compressed YCbCr, which libtiff's JPEG
// codec gives as 8-bit R, G, B. Later directories holding reduced-resolution
// previews are left out; a file of several pages is refused. Everything
// else is refused with TiffFailure naming what the file holds: palette,
// CMYK, Lab or min-is-white pictures, YCbCr without JPEG, floating-point,
// signed or other depths of samples, associated (premultiplied) alpha,
// several extra samples. Rows come as stored; interleaved strips are read a
// row at a time, tiles a row of tiles at a time, and separate planes a row
// of strips of every plane at a time, never the whole picture unless a
// strip holds it. A row of tiles or of separate planes' strips, decoded
// whole with the rows it fills, may take no more than kLargestTiffPieceRow
// bytes; a file whose pieces are larger is refused, naming their size.
//
// Failures: a file libtiff refuses throws TiffFailure with libtiff's
// reason; a stream that cannot be read throws cannotOpenFailure.

#include <cstdint>
#include <memory>
#include <optional>

#include "picture_format.h"

namespace unveil {

inline constexpr std::uint64_t kLargestTiffPieceRow = std::uint64_t{256} << 20;

// The reader with the first directory's picture read as far as its size
// and samples; tiffFormat().openReader judges the size before it starts
// decoding.
std::unique_ptr<PictureReader> openTiffReader(ByteSource source);

// The header of the source's first picture, wherever its directory lies
// (libtiff writes it after the pixels), without reading a row; nothing for
// a file the reader would refuse.
std::optional<PictureHeader> peekTiffHeader(ByteSource source);

}  // namespace unveil
