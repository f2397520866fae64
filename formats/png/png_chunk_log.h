#pragma once

// The chunks before a PNG file's pixels as they pass from the file to
// libpng: each one's type, length and first bytes (a text's keyword), and
// what libpng said of it. libpng names a chunk it complains of only by its
// type, and drops some without a word (texts past its chunk cache); the log
// tells which chunk each complaint is about, so that each damaged ancillary
// chunk is reported as itself, with libpng's reason, and charged only what
// its own bytes can have cost.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "picture_metadata.h"

namespace unveil {

struct PngChunkSeen {
  std::string type;  // the four bytes as the file has them
  std::uint32_t length = 0;
  // The data's bytes up to the first NUL, at most 80 (a text's keyword).
  std::string keyword;
  // libpng's complaints about the chunk (without the type it starts with),
  // and ours.
  std::vector<std::string> complaints;
  // Dropped because libpng's chunk cache was full.
  bool pastCache = false;
  // The memory count refused libpng an allocation for it.
  bool refused = false;
  // Handed to libpng as an unknown chunk, which it skips
  // (png_reading_limits.h); libpng's complaints are of that chunk.
  bool skipped = false;
};

class PngChunkLog {
 public:
  // Every read libpng makes from the file, in order, before libpng sees
  // the bytes; the chunk whose length and type they are, if they are a
  // chunk's header.
  PngChunkSeen* see(const std::uint8_t* bytes, std::size_t length);
  // A complaint libpng made ("zTXt: CRC error"), about the chunk it reads.
  void complain(const char* message);
  // The memory count refused an allocation for the chunk being read.
  void markRefused() {
    if (!stopped_ && !chunks_.empty()) chunks_.back().refused = true;
  }

  // The chunk libpng is reading, or null before the first.
  const PngChunkSeen* current() const { return chunks_.empty() ? nullptr : &chunks_.back(); }
  const std::vector<PngChunkSeen>& chunks() const { return chunks_; }
  // Stops logging (the pixels have started).
  void stop() { stopped_ = true; }

 private:
  std::vector<PngChunkSeen> chunks_;
  std::uint64_t offset_ = 0;
  // Where the next chunk's length and type start, after the signature.
  std::uint64_t nextHeader_ = 8;
  bool keywordPending_ = false;
  bool stopped_ = false;
};

// The metadata kind a chunk of that type and keyword would have been read
// as, or nullopt for a chunk that is no metadata here.
std::optional<MetadataKind> pngChunkKind(const PngChunkSeen& chunk);

// Each metadata chunk libpng dropped (damaged, beyond a limit, past the
// texts kept), but a profile: its kind (a text named as XMP is XMP), and
// "tEXt chunk "Note" (CRC error)", its type, keyword and why.
std::vector<PartLeftOut> droppedPngChunks(const PngChunkLog& log);

}  // namespace unveil
