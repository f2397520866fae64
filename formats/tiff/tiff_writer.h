#pragma once

// Writing TIFF through libtiff: grey or R, G, B, alpha as an unassociated
// alpha sample, at 8 or 16 bits as the rows come, interleaved, in strips
// (8-bit ones compressed with LZW after horizontal differencing, 16-bit ones
// stored as they are), with the metadata of tiff_metadata.h. libtiff goes back in the file to
// complete it, so the sink must be seekable: a TIFF cannot go to a pipe.

#include <memory>

#include "picture_format.h"

namespace unveil {

std::unique_ptr<PictureWriter> openTiffWriter(ByteSink& destination, std::int32_t width,
                                              std::int32_t height, const BandLayout& layout,
                                              const PictureMetadata& metadata);

}  // namespace unveil
