#pragma once

// The band-by-band road: the picture is never whole in memory. A measuring
// pass reads a band of rows at a time and keeps only the extremes; the
// inverting pass reads a band, maps it through the presses' lookup and hands
// it to a second thread that writes it, so reading and writing overlap.
// That thread starts only when a core is free for it (core_share.h): until
// then, and where no thread can be started, one thread does both in turn. The
// file written is the one the whole-picture road writes for the same
// presses, in any format.

#include <string>

#include "picture_format.h"
#include "point_finder.h"
#include "press_mapping.h"

namespace unveil {

// What the band-by-band road holds in memory at most for a picture with
// that header: its bands of rows and what the reader keeps besides.
std::uint64_t memoryByBands(const PictureHeader& header);

// The points of the reader's remaining rows, as findPoints gives for the
// whole picture.
FoundPoints measureByBands(PictureReader& reader, ClipShare clip);

// Every remaining row of the reader through the mapping, written in the
// output format with the metadata over output only once complete. The
// mapping must be for the reader's kind and palette.
void invertByBands(PictureReader& reader, const PressMapping& mapping,
                   const PictureFormat& outputFormat, const std::string& output,
                   const PictureMetadata& metadata = {});

}  // namespace unveil
