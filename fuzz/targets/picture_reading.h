#pragma once

// Reading a file's bytes in one format as the programs read it, for the
// reading targets. Every failure the programs report is an expected outcome;
// anything else (a crash, a sanitizer report, an exception of another kind)
// is a finding.

#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "extended_xmp.h"
#include "failure.h"
#include "picture_format.h"
#include "picture_metadata.h"

namespace unveil::fuzzing {

// Larger pictures only cost the fuzzer time and memory: the limits that
// matter (size, scans) are checked before or while the rows are read.
inline constexpr std::int64_t kLargestPictureRead = std::int64_t{1} << 16;

inline void readPicture(const PictureFormat& format, std::span<const std::uint8_t> bytes,
                        ReadDepth depth = ReadDepth::Stored) {
  try {
    const auto reader = format.openReader(bytes, depth);
    // The file's metadata as a result's and as a whole-XMP format's, the
    // roads every output takes (a rewritten EXIF, a moved maker note, a
    // joined XMP).
    withExtendedXmpJoined(metadataForResult(reader->metadata(), reader->width(), reader->height()));
    if (std::int64_t{reader->width()} * reader->height() > kLargestPictureRead) return;
    std::vector<std::uint8_t> band(reader->rowBytes() * 16);
    while (reader->readRows(band.data(), 16) > 0) {
    }
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace unveil::fuzzing
