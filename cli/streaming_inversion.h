#pragma once

// The band-by-band road for JPEG files: the picture is never whole in
// memory. A measuring pass decodes a band of rows at a time and keeps only
// the extremes; the inverting pass decodes a band, maps it through the
// presses' lookup and hands it to a second thread that encodes it, so
// decoding and encoding overlap. The file written is the one the
// whole-picture road writes for the same presses.

#include <string>

#include "jpeg_row_decoder.h"
#include "picture_size.h"
#include "point_finder.h"
#include "press_mapping.h"

namespace unveil {

// What the band-by-band road holds in memory at most for a picture of that
// size: its bands of rows, libjpeg's buffers and, for a progressive file,
// libjpeg's coefficients of the whole picture.
std::uint64_t memoryByBands(const PictureSize& size);

// The points of the decoded picture, as findPoints gives for the whole
// picture.
FoundPoints measureJpegByBands(const std::string& path, ClipShare clip);

// Every remaining row of the decoder through the mapping, encoded as the
// JPEG encoder encodes a whole picture (at the quality given) and written
// over output only once complete. The mapping must be for the decoder's kind
// and palette.
void invertJpegByBands(JpegRowDecoder& decoder, const PressMapping& mapping,
                       const std::string& output, int quality);

}  // namespace unveil
