#pragma once

// An output file written band by band through the safe replacement
// (file_io.h): each band is made on the calling thread (read and mapped)
// and handed to a writing thread that converts it to the output's layout
// and writes it, so reading and writing overlap and the picture is never
// whole in memory. The writing thread is a helper: it starts only on a core
// no thread holds (thread_start.h); until then, and where no thread can be
// started, the calling thread writes each band itself, and a thread waiting
// for the other does the writer's shared work meanwhile (a compressor's
// pieces). The file is committed only once complete.

#include <cstdint>
#include <functional>
#include <string>

#include "band_layout.h"
#include "file_io.h"
#include "picture_format.h"

namespace unveil {

// Where a result goes: the format, the file, the layout written (the rows'
// depth changed, their palette's indexes as greys, their alpha dropped
// where this one has none), the metadata written with them (the format
// keeps what it has a place for), and whether a file already of its name is
// replaced.
struct OutputFile {
  const PictureFormat* format = nullptr;
  std::string path;
  BandLayout layout;
  PictureMetadata metadata;
  ExistingFile existing = ExistingFile::Replace;
};

// Fills the next band of rows, at most maximumRows, and returns how many;
// 0 after the last.
using BandSource = std::function<std::int32_t(std::uint8_t* rows, std::int32_t maximumRows)>;

// Every band of a width × height picture of rows in `layout` from the
// source, written as the output. Throws what the source or the writer
// throws, leaving any earlier file of the output's name as it was, or
// NameTaken (file_io.h) where the output keeps a file that has the name.
void writeBands(const OutputFile& output, std::int32_t width, std::int32_t height,
                const BandLayout& layout, const BandSource& source);

// A picture held whole (rows of its layout, a palette's among them), written
// as the output in the same way.
void writeWhole(const OutputFile& output, const BandView& picture);

}  // namespace unveil
