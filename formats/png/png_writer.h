#pragma once

// Writing PNG: grey, grey with alpha, R, G, B or with alpha, at 8 or 16
// bits as the rows come, non-interlaced, with the metadata chunks of
// png_metadata.h. libpng writes the signature, the header and the metadata
// chunks; the image data is filtered here and compressed by zlib in pieces
// (huffman_zlib_stream.h). Every row takes the Up filter (its difference
// from the row above, the first row's from zeros), and deflate codes the
// bytes without string matching: photographs' grain leaves it little to
// find, and Huffman coding alone is about 17 times as fast as libpng's
// default (level 6, every filter tried on every row) for files about a
// quarter larger. A written file reads back sample for sample equal, and
// depends on the pixels alone, never on the bands or the threads.

#include <memory>

#include "picture_format.h"

namespace unveil {

std::unique_ptr<PictureWriter> openPngWriter(ByteSink& destination, std::int32_t width,
                                             std::int32_t height, const BandLayout& layout,
                                             const PictureMetadata& metadata);

}  // namespace unveil
