#pragma once

// What libpng may hold while it reads a file's chunks before the pixels.
// libpng keeps every text, profile and EXIF chunk it meets, inflates the
// compressed ones, and allocates (and clears) what a chunk's length field
// claims before it reads the chunk: a file of a few hundred kilobytes of
// compressed text, or of 149 bytes claiming a 2 GiB chunk, would make it
// hold gigabytes. So every allocation libpng makes for a reading goes
// through a count that, until the pixels start, refuses whatever would take
// libpng's memory past kPngHeaderBytes; no one chunk may inflate to more
// than kLargestPngMetadataChunk (8 MiB, room for any colour profile), nor
// to more than the count has left; and no more than kMostPngMetadataChunks
// texts and unknown chunks are kept. A metadata chunk libpng cannot hold is
// dropped with a warning (a benign error while reading), which the reader
// reports as metadata that cannot be read; the pixels are read all the
// same. libpng inflates a compressed chunk once to learn its length before
// it allocates, so a dropped compressed chunk is charged what libpng may
// have inflated for it: thousands of chunks each inflating to just beyond
// what is left cost no more time than the limit's worth of inflating.
//
// The bound: libpng holds at most kPngHeaderBytes for a file's metadata,
// and inflates at most about twice that, whatever the file.

#include <png.h>

#include <cstddef>

namespace unveil {

inline constexpr std::size_t kLargestPngMetadataChunk = std::size_t{8} << 20;
inline constexpr std::size_t kPngHeaderBytes = std::size_t{32} << 20;
inline constexpr int kMostPngMetadataChunks = 256;

// The count of one reading's allocations (libpng's memory pointer).
struct PngMemoryCount {
  std::size_t held = 0;
  // What the count refuses beyond; lifted once the header is read.
  std::size_t limit = kPngHeaderBytes;
  // What libpng may have inflated for compressed chunks it dropped.
  std::size_t charged = 0;
  // An allocation was refused.
  bool refused = false;
  // The reader's own warning callback.
  png_error_ptr warning = nullptr;

  std::size_t left() const { return limit > held + charged ? limit - held - charged : 0; }
};

// A read structure whose allocations go through the count, with the chunk
// limits above; its warnings go to `warning` after the count has charged
// them. Null when even the structure finds no memory.
png_structp createLimitedReadStruct(PngMemoryCount* count, png_voidp errorPointer,
                                    png_error_ptr error, png_error_ptr warning);

// The header read: the rows' buffers, which the picture size limit bounds,
// are no longer counted against kPngHeaderBytes.
void liftHeaderLimit(png_structp png, PngMemoryCount* count);

}  // namespace unveil
