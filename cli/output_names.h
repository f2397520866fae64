#pragma once

// What each output is: its name (with --out-dir, the input's file name in
// the folder, named for --format's kind) and the format it is written in
// (--format's, or the one its name's extension chooses), and the doubts a
// format choice raises before any file runs.

#include <optional>
#include <string>
#include <vector>

#include "picture_format.h"
#include "plan.h"

namespace unveil {

// The output of `input` in the folder `outDir`: the input's file name, or,
// with a format, that name with its extension replaced by the format's
// usual one, lower case (a.JPG → a.png; a name without an extension gets
// it appended). A name that already ends in one of the format's extensions
// is kept as it is (a.JPEG stays a.JPEG for JPEG).
std::string outDirOutput(const std::string& outDir, const std::string& input,
                         const PictureFormat* format);

// The format an output's name stands for when it is not `format`: the name
// ends in another format's extension (out.jpg for PNG), so that the file
// would hold what its name denies. Null when the name agrees, has no
// format's extension (any name will do for an explicit format), or is "-".
const PictureFormat* disagreeingFormat(const std::string& output, const PictureFormat& format);

// The format the output is written in: `format` (--format), or else the one
// its name's extension chooses, null for a name of no format.
const PictureFormat* formatOfOutput(const std::string& output, const PictureFormat* format);

// The warning for a --quality that some outputs cannot take, because they
// are written in a lossless format (PNG, TIFF); nothing when every output
// is JPEG. Said once for the run, whatever the number of such outputs.
std::optional<std::string> qualityWarning(const std::vector<FileTask>& files,
                                          const PictureFormat* format, int quality);

}  // namespace unveil
