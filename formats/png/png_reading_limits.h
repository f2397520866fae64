#pragma once

// What libpng may hold while it reads a file's chunks before the pixels.
// libpng keeps every text, profile and EXIF chunk it meets, inflates the
// compressed ones, and allocates (and clears) what a chunk's length field
// claims before it reads the chunk: a file of a few hundred kilobytes of
// compressed text, or of 149 bytes claiming a 2 GiB chunk, would make it
// hold gigabytes. So every allocation libpng makes for a reading goes
// through a count that, until the pixels start, refuses whatever would take
// libpng's memory past kPngHeaderMemory: the kPngHeaderBytes (32 MiB) of
// metadata a file may hold, and room to read and inflate one more chunk
// (libpng holds a chunk's bytes, then its inflated text, then its copy). No
// one chunk may inflate to more than kLargestPngMetadataChunk (8 MiB, room
// for any colour profile), nor to more than the count has left; and no more
// than kMostPngMetadataChunks texts and unknown chunks are kept (libpng's
// chunk cache, which stops two short of its setting, is set to keep
// exactly that many). A metadata chunk libpng cannot hold is dropped with a
// warning (a benign error while reading), which the reader reports as
// itself, with the reason (png_chunk_log.h); the pixels are read all the
// same. libpng inflates a compressed chunk once to learn its length before
// it allocates, so a dropped compressed chunk is charged what libpng may
// have inflated for it, no more than its own bytes can inflate to (zlib
// inflates a byte to at most 1032): thousands of chunks each inflating to
// just beyond what is left cost no more time than the limit's worth of
// inflating, and a few damaged ones cost only themselves.
//
// The bound: metadata of up to kPngHeaderBytes in all is kept; libpng holds
// at most kPngHeaderMemory for it, and inflates at most about twice that,
// whatever the file.

#include <png.h>

#include <cstddef>
#include <cstdint>

#include "png_chunk_log.h"

namespace unveil {

inline constexpr std::size_t kLargestPngMetadataChunk = std::size_t{8} << 20;
inline constexpr std::size_t kPngHeaderBytes = std::size_t{32} << 20;
inline constexpr std::size_t kPngHeaderMemory = kPngHeaderBytes + 2 * kLargestPngMetadataChunk;
inline constexpr int kMostPngMetadataChunks = 256;
// What zlib's deflate can make of one byte at most.
inline constexpr std::size_t kLargestInflation = 1032;

// The count of one reading's allocations (libpng's memory pointer).
struct PngMemoryCount {
  std::size_t held = 0;
  // What the count refuses beyond; lifted once the header is read.
  std::size_t limit = kPngHeaderMemory;
  // What libpng may have inflated for compressed chunks it dropped.
  std::size_t charged = 0;
  // An allocation was refused.
  bool refused = false;
  // The reader's own warning callback.
  png_error_ptr warning = nullptr;
  // The chunks being read, told of each refusal; a dropped compressed
  // chunk is charged what its own length can inflate to.
  PngChunkLog* chunks = nullptr;

  std::size_t left() const { return limit > held + charged ? limit - held - charged : 0; }
};

// A read structure whose allocations go through the count, with the chunk
// limits above; its warnings go to `warning` after the count has charged
// them. Null when even the structure finds no memory.
png_structp createLimitedReadStruct(PngMemoryCount* count, png_voidp errorPointer,
                                    png_error_ptr error, png_error_ptr warning);

// A chunk's header, its length and type at `type` − 4, before libpng reads
// it: libpng fails a whole file for any chunk whose type is no four letters
// or whose length is beyond its chunk limit. An ancillary one, before the
// pixels, is handed to libpng as an unknown ancillary chunk instead, which
// it skips, and the chunk is noted as dropped; for the others the chunk
// limit is again what the count has left.
void admitChunk(png_structp png, PngMemoryCount* count, PngChunkSeen& chunk, std::uint8_t* type);

// The header read: the rows' buffers, which the picture size limit bounds,
// are no longer counted against kPngHeaderMemory.
void liftHeaderLimit(png_structp png, PngMemoryCount* count);

}  // namespace unveil
