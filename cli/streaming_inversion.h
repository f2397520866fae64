#pragma once

// The band-by-band road for JPEG files: the picture is never whole in
// memory. A measuring pass decodes a band of rows at a time and keeps only
// the extremes; the inverting pass decodes a band, maps it through the
// presses' lookup and hands it to a second thread that encodes it, so
// decoding and encoding overlap (where that thread cannot be started, one
// thread does both in turn). The file written is the one the whole-picture
// road writes for the same presses.

#include <string>

#include "jpeg_row_decoder.h"
#include "point_finder.h"
#include "press_mapping.h"

namespace unveil {

// The per-channel extremes of the decoded picture, as extremesOf gives for
// the whole picture.
ChannelExtremes measureJpegByBands(const std::string& path);

// Every remaining row of the decoder through the mapping, encoded as the
// JPEG encoder encodes a whole picture and written over output only once
// complete. The mapping must be for the decoder's kind and palette.
void invertJpegByBands(JpegRowDecoder& decoder, const PressMapping& mapping,
                       const std::string& output);

}  // namespace unveil
