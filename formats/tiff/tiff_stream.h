#pragma once

// libtiff's handle over the project's byte streams: a reader's ByteSource
// (memory, or a stdio stream it may seek in) or a writer's ByteSink. What
// went wrong is kept for the caller to throw once libtiff has returned: a
// stream's read error with its errno, a sink's own failure, and libtiff's
// first complaint as the reason.

#include <tiffio.h>

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "byte_sink.h"
#include "byte_source.h"
#include "exif_layout.h"
#include "failure.h"

namespace unveil {

// "TIFF エラー: <reason>".
class TiffFailure : public Failure {
 public:
  using Failure::Failure;
};

struct TiffStream {
  // Reading: memory, or a stream.
  std::span<const std::uint8_t> memory;
  std::FILE* file = nullptr;
  std::uint64_t offset = 0;
  int readError = 0;
  // Writing.
  ByteSink* sink = nullptr;
  std::exception_ptr sinkFailure;
  // libtiff's first complaint, and whether memory ran out for keeping it.
  std::string reason;
  bool outOfMemory = false;
};

// The most libtiff may allocate at once while reading (a tag's values, a
// piece as stored).
inline constexpr std::uint64_t kLargestTiffAllocation = std::uint64_t{256} << 20;

// What libtiff may allocate at once while a header is read for the
// batch's estimate: the picture's own tags (strip offsets and the like) fit,
// a large metadata tag is left unread rather than held beside the files in
// progress (the estimate counts it from the stored directory).
inline constexpr std::uint64_t kLargestTiffAllocationPeeked = std::uint64_t{16} << 20;

// mode "rm" (read, no memory mapping) or "w". Null on failure, with the
// reason in the stream. Reading, libtiff allocates at most
// `largestAllocation` at once.
TIFF* openTiff(const char* mode, TiffStream* stream,
               std::uint64_t largestAllocation = kLargestTiffAllocation);

// The entries of the directory at `directory` as stored, each value's
// place counted from the file's start (libtiff gives values but not where
// they were); none for a BigTIFF or a directory that cannot be read.
std::vector<StoredEntry> storedEntriesInFile(TIFF* tiff, std::uint64_t directory);

// libtiff's complaint as a TiffFailure ("the file is damaged" when it gave
// none); std::bad_alloc when libtiff ran out of memory, or memory ran out
// for keeping its complaint.
TiffFailure tiffFailureFrom(const TiffStream& stream);

}  // namespace unveil
