#pragma once

// The road of pictures read as samples (picture/sample_rows.h): 16-bit
// pictures, pictures with alpha, and pictures whose output depth is asked
// for. The engine runs at the picture's depth; alpha is carried
// through unchanged. Like the band-by-band road of the picture model, the
// picture is never whole in memory unless some channel value's arithmetic
// fails, when which pixel fails first depends on all of it.

#include <optional>
#include <string>

#include "channel_histograms.h"
#include "channel_tables.h"
#include "picture_format.h"
#include "point_finder.h"

namespace unveil {

// The points of the reader's remaining colour samples at their depth, as
// findPoints gives them for a picture (a grey sample counts for all three
// channels): the extremes, or with a share left out, the values at its
// ranks.
FoundPoints measureSamples(PictureReader& reader, ClipShare clip);

// Where the samples go: the format, the file, the layout written, whose
// depth may differ from the reader's (samples are then widened exactly or
// rounded) and whose alpha is the reader's or none, and the metadata written
// with them (the format keeps what it has a place for).
struct SampleOutput {
  const PictureFormat* format = nullptr;
  std::string path;
  SampleLayout layout;
  PictureMetadata metadata;
};

// `passes` presses of the tables (built at the reader's depth) on every
// remaining sample of the reader, written over the output only once
// complete. Throws the failure of the first failing pixel, writing nothing.
void invertSamples(PictureReader& reader, const ChannelTables& tables, int passes,
                   const SampleOutput& output);

}  // namespace unveil
