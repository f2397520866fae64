#include "png_reading_limits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace unveil {
namespace {

// Each block starts with its size, kept in a header that leaves the
// block's bytes aligned for any type.
constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

// libpng inflates a compressed chunk once to learn its length and once
// into the block it then allocates: limiting a chunk to what the count has
// left keeps a file of compressed text from being inflated beyond it.
std::size_t chunkLimit(const PngMemoryCount& count) {
  // 0 would mean no limit at all.
  return std::max<std::size_t>(1, std::min(count.left(), kLargestPngMetadataChunk));
}

void limitChunksToWhatIsLeft(png_structp png, const PngMemoryCount& count) {
  png_set_chunk_malloc_max(png, chunkLimit(count));
}

bool headerLimited(const PngMemoryCount& count) {
  return count.limit != std::numeric_limits<std::size_t>::max();
}

// What libpng may have inflated for a compressed chunk it drops: no more
// than its chunk limit, nor than the chunk's own bytes inflate to.
std::size_t inflatedAtMost(const PngMemoryCount& count) {
  const PngChunkSeen* chunk = count.chunks != nullptr ? count.chunks->current() : nullptr;
  if (chunk == nullptr) return chunkLimit(count);
  return std::min<std::size_t>(chunkLimit(count), std::size_t{chunk->length} * kLargestInflation);
}

// Warnings libpng gives before it inflates anything of the chunk.
bool beforeInflating(png_const_charp message) {
  for (const char* words : {"CRC error", "chunk cache", "keyword", "compression method"})
    if (std::strstr(message, words) != nullptr) return true;
  return false;
}

// A chunk's warning starts with its name; a compressed chunk's drop is
// charged what libpng may have inflated for it.
void chargeAndWarn(png_structp png, png_const_charp message) {
  auto* count = static_cast<PngMemoryCount*>(png_get_mem_ptr(png));
  if (message != nullptr && headerLimited(*count) && !beforeInflating(message)) {
    for (const char* compressed : {"zTXt", "iTXt", "iCCP"}) {
      if (std::strncmp(message, compressed, 4) != 0) continue;
      count->charged += inflatedAtMost(*count);
      limitChunksToWhatIsLeft(png, *count);
    }
  }
  if (count->warning != nullptr) count->warning(png, message);
}

png_voidp allocateCounted(png_structp png, png_alloc_size_t size) {
  auto* count = static_cast<PngMemoryCount*>(png_get_mem_ptr(png));
  const bool limited = headerLimited(*count);
  if ((limited && size > count->left()) ||
      size > std::numeric_limits<std::size_t>::max() - kBlockHeader) {
    count->refused = true;
    if (count->chunks != nullptr) count->chunks->markRefused();
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(kBlockHeader + size));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  count->held += size;
  if (limited) limitChunksToWhatIsLeft(png, *count);
  return block + kBlockHeader;
}

void releaseCounted(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  auto* count = static_cast<PngMemoryCount*>(png_get_mem_ptr(png));
  count->held -= size;
  std::free(block);
}

// What libpng's chunk types allow: ASCII letters.
bool validType(const std::uint8_t* type) {
  return std::all_of(type, type + 4, [](std::uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
  });
}

// The ancillary chunks that change how the pixels read: always a few bytes,
// and never skipped for their length.
constexpr const char* kPixelChunks[] = {"tRNS", "gAMA", "cHRM", "sRGB",
                                        "sBIT", "bKGD", "hIST", "pHYs"};

// An unknown, ancillary, private, safe-to-copy chunk, which libpng skips.
constexpr char kSkippedType[] = "unVe";

}  // namespace

void admitChunk(png_structp png, PngMemoryCount* count, PngChunkSeen& chunk, std::uint8_t* type) {
  if (!headerLimited(*count)) return;
  // Bit 5 of the first byte marks an ancillary chunk.
  const bool ancillary = (type[0] & 0x20) != 0;
  const bool valid = validType(type);
  // The small chunks that shape the pixels are libpng's to judge.
  const bool shapesPixels =
      std::any_of(std::begin(kPixelChunks), std::end(kPixelChunks),
                  [&](const char* name) { return std::memcmp(type, name, 4) == 0; });
  const bool tooLong = chunk.length > chunkLimit(*count) && !shapesPixels;
  if (!ancillary || (valid && !tooLong)) {
    limitChunksToWhatIsLeft(png, *count);
    return;
  }
  if (!valid) {
    chunk.complaints.emplace_back("invalid chunk type");
  } else {
    chunk.complaints.emplace_back("over the chunk limit");
    chunk.refused = true;
  }
  chunk.skipped = true;
  std::memcpy(type, kSkippedType, 4);
  // libpng reads a skipped chunk in small pieces, allocating nothing for it.
  png_set_chunk_malloc_max(png, PNG_UINT_31_MAX);
}

png_structp createLimitedReadStruct(PngMemoryCount* count, png_voidp errorPointer,
                                    png_error_ptr error, png_error_ptr warning) {
  count->warning = warning;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, errorPointer, error,
                                             chargeAndWarn, count, allocateCounted, releaseCounted);
  if (png == nullptr) return nullptr;
  // libpng keeps two chunks fewer than its cache's setting.
  png_set_chunk_cache_max(png, kMostPngMetadataChunks + 2);
  limitChunksToWhatIsLeft(png, *count);
  // libpng's default refuses sides beyond 1,000,000 pixels, which the
  // picture size limit allows (a long strip); that limit alone decides,
  // with its own message, before anything is allocated for the rows.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  return png;
}

void liftHeaderLimit(png_structp png, PngMemoryCount* count) {
  count->limit = std::numeric_limits<std::size_t>::max();
  png_set_chunk_malloc_max(png, kLargestPngMetadataChunk);
}

}  // namespace unveil
