#pragma once

// The band-by-band road: the picture is never whole in memory. A measuring
// pass reads a band of rows at a time and keeps only the extremes; the
// inverting pass reads a band, maps it through the presses' lookup and hands
// it to a second thread that writes it, so reading and writing overlap
// (where that thread cannot be started, one thread does both in turn). The
// file written is the one the whole-picture road writes for the same
// presses, in any format.

#include <string>

#include "picture_format.h"
#include "point_finder.h"
#include "press_mapping.h"

namespace unveil {

// The per-channel extremes of the reader's remaining rows, as extremesOf
// gives for the whole picture.
ChannelExtremes measureByBands(PictureReader& reader);

// Every remaining row of the reader through the mapping, written in the
// output format over output only once complete. The mapping must be for the
// reader's kind and palette.
void invertByBands(PictureReader& reader, const PressMapping& mapping,
                   const PictureFormat& outputFormat, const std::string& output);

}  // namespace unveil
