/*
 * Follows a PNG file's chunks by counting the bytes libpng reads, and pins each complaint on the
 * newest chunk. see must get every read from the signature on, in order and before libpng parses
 * it, or the offsets drift and complaints land on the wrong chunk. droppedPngChunks then walks the
 * list once and gives a reason for each metadata chunk it reports as lost.
 */
#include "png_chunk_log.h"

#include <algorithm>
#include <cstring>

#include "png_reading_limits.h"
#include "printable_text.h"

namespace unveil {
namespace {}  // namespace

// The pointer returned goes into chunks_, so it may dangle once the next header is logged.
PngChunkSeen* PngChunkLog::see(const std::uint8_t* bytes, std::size_t length) {
  if (stopped_ || length == 0) return nullptr;
  const std::uint64_t start = offset_;
  offset_ += length;
  if (start == nextHeader_ && length == 8) {
    PngChunkSeen& chunk = chunks_.emplace_back();
    chunk.type.assign(reinterpret_cast<const char*>(bytes + 4), 4);
    chunk.length = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                   std::uint32_t{bytes[2]} << 8 | bytes[3];
    // offset_ already counts the header, and 4 is the CRC. For a first chunk of 13 bytes, offset_
    // is 16 and the next header starts at 33. The sum is 64-bit, so a huge length cannot wrap.
    nextHeader_ = offset_ + std::uint64_t{chunk.length} + 4;
    // Without data the next read is the CRC, which must not pass for a keyword.
    keywordPending_ = chunk.length > 0;
    return &chunk;
  }
  if (keywordPending_ && !chunks_.empty()) {
    keywordPending_ = false;
    const std::size_t kept = std::min<std::size_t>(length, 80);
    const auto* text = reinterpret_cast<const char*>(bytes);
    chunks_.back().keyword.assign(text, strnlen(text, kept));
  }
  return nullptr;
}

void PngChunkLog::complain(const char* message) {
  if (stopped_ || chunks_.empty() || message == nullptr) return;
  PngChunkSeen& chunk = chunks_.back();
  if (chunk.skipped) return;
  // The colon must come before any space, so one inside the sentence cuts nothing; four bytes each
  // spelt like "[00]" take the full 16.
  std::string reason = message;
  // "zTXt: CRC error", the type spelt as libpng spells it ("e[00]he").
  if (const std::size_t colon = reason.find(": ");
      colon != std::string::npos && colon >= 4 && colon <= 16 && reason.find(' ') > colon)
    reason.erase(0, colon + 2);
  if (reason.find("chunk cache") != std::string::npos) chunk.pastCache = true;
  chunk.complaints.push_back(std::move(reason));
}

std::optional<MetadataKind> pngChunkKind(const PngChunkSeen& chunk) {
  if (chunk.type == "tEXt" || chunk.type == "zTXt") return MetadataKind::Text;
  if (chunk.type == "iTXt")
    return chunk.keyword == "XML:com.adobe.xmp" ? MetadataKind::Xmp : MetadataKind::UnicodeText;
  if (chunk.type == "eXIf") return MetadataKind::Exif;
  if (chunk.type == "iCCP") return MetadataKind::IccProfile;
  return std::nullopt;
}

std::vector<PartLeftOut> droppedPngChunks(const PngChunkLog& log) {
  std::vector<PartLeftOut> dropped;
  bool pastCache = false;
  for (const PngChunkSeen& chunk : log.chunks()) {
    const std::optional<MetadataKind> kind = pngChunkKind(chunk);
    // Stays set for the chunks that follow, since a full cache drops later texts without a word.
    pastCache = pastCache || chunk.pastCache;
    const bool cached = kind == MetadataKind::Text || kind == MetadataKind::UnicodeText ||
                        kind == MetadataKind::Xmp;
    // The profile is reported by the reader, as one that cannot be read.
    if (!kind || kind == MetadataKind::IccProfile) continue;
    if (chunk.complaints.empty() && !(pastCache && cached)) continue;
    std::string why;
    // Tested first: a text dropped in silence has no complaint, and the branches below read
    // complaints.front().
    if (pastCache && cached) {
      why = "beyond the " + std::to_string(kMostPngMetadataChunks) +
            " texts a PNG file's metadata may hold";
    } else if (chunk.refused || chunk.complaints.front().find("memory") != std::string::npos ||
               chunk.complaints.front().find("limit") != std::string::npos) {
      why = "beyond the " + std::to_string(kLargestPngMetadataChunk >> 20) +
            " MiB a chunk may take, or what is left of the " +
            std::to_string(kPngHeaderBytes >> 20) + " MiB a PNG file's metadata may take";
    } else {
      why = printableText(chunk.complaints.front());
    }
    std::string what = printableText(chunk.type) + " chunk";
    // see keeps the first bytes of other chunks as a keyword too; those of an eXIf are binary and
    // stay out of the message.
    if (cached && !chunk.keyword.empty()) what += " \"" + printableText(chunk.keyword) + "\"";
    dropped.push_back({*kind, what + " (" + why + ")"});
  }
  return dropped;
}

}  // namespace unveil
