#pragma once

// Where and how a file's result is written, decided in one place for every
// road: the output format at the asked quality, the layout it can hold, and
// the metadata the result carries (the input's made true of the result),
// with a note for whatever the output cannot keep; and, once written, the
// report of what it kept and what it left out.

#include <memory>
#include <string>
#include <vector>

#include "band_writing.h"
#include "file_outcome.h"
#include "file_settings.h"
#include "picture_format.h"
#include "picture_metadata.h"

namespace unveil {

// The input's metadata made true of a width × height result for the format:
// its XMP whole where the format holds no extended part; a profile the
// format cannot hold dropped, with a note.
PictureMetadata metadataForOutput(const PictureMetadata& input, std::int32_t width,
                                  std::int32_t height, const PictureFormat& format,
                                  int colourChannels, std::vector<std::string>& notes);

// A file's result: its format and the file it is written as.
struct ResultOutput {
  std::unique_ptr<PictureFormat> format;
  OutputFile file;
};

// The task's output for a picture of that layout, size and metadata, as the
// settings ask (--format, --quality, --depth, --strip-metadata,
// --skip-existing), with a note for what the output cannot keep (its depth,
// its alpha, a profile).
ResultOutput resultOutput(const FileTask& task, const Settings& settings, const BandLayout& layout,
                          std::int32_t width, std::int32_t height, const PictureMetadata& metadata,
                          std::vector<std::string>& notes);

// The report names of the metadata the output keeps, and of what it leaves
// out with the format's reason.
void reportMetadata(const ResultOutput& output, FileOutcome& outcome);

}  // namespace unveil
