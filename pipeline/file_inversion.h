#pragma once

// A picture file through the engine's presses into another, at the file's
// own depth and layout. The band-by-band road never holds the picture
// whole: a measuring pass reads a band of rows at a time and keeps only the
// points' measure, and the inverting pass maps each band through the
// presses' lookup and writes it (band_writing.h). Presses whose arithmetic
// fails for some channel value take the whole picture instead, because
// which pixel fails first depends on all of it; both roads write the same
// file for the same presses.

#include <cstdint>
#include <optional>

#include "area_measure.h"
#include "band_mapping.h"
#include "band_writing.h"
#include "channel_tables.h"
#include "picture_format.h"
#include "point_finder.h"
#include "point_rule.h"

namespace unveil {

// What the band-by-band road holds in memory at most for a picture with
// that header written at outputBits (8 or 16): its bands of rows and what
// the reader keeps besides.
std::uint64_t memoryByBands(const PictureHeader& header, int outputBits);

// The points of the reader's remaining rows at its depth, measured by the
// rule; by single pixels, as findPoints gives them for a picture held whole.
FoundPoints measureByBands(PictureReader& reader, const PointRule& rule);

// The areas of a picture whose means are its white and black points, where
// a shot holds a white card or a black card at a known place.
struct ReferenceAreas {
  std::optional<PictureArea> white;
  std::optional<PictureArea> black;
};

// In one pass over the rows of a reader at its first row: the points found
// by the rule, each replaced by the mean of its reference area where one is
// given (rounded, halves upward). A point with neither is 0,0,0. Without a
// rule, the rows below the areas are not read. The areas must lie inside
// the picture.
FoundPoints measureByBands(PictureReader& reader, const std::optional<PointRule>& rule,
                           const ReferenceAreas& areas);

// Every remaining row of the reader through the mapping (made for the
// reader's layout), written as the output.
void invertByBands(PictureReader& reader, const BandMapping& mapping, const OutputFile& output);

// `passes` presses of the tables (built at the reader's depth) on the
// reader's remaining rows held whole, written as the output. Throws the
// failure of the first failing pixel, writing nothing.
void invertWhole(PictureReader& reader, const ChannelTables& tables, int passes,
                 const OutputFile& output);

}  // namespace unveil
