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

// A chunk's warning starts with its name; a compressed chunk's drop is
// charged what libpng may have inflated for it.
void chargeAndWarn(png_structp png, png_const_charp message) {
  auto* count = static_cast<PngMemoryCount*>(png_get_mem_ptr(png));
  if (message != nullptr && headerLimited(*count)) {
    for (const char* compressed : {"zTXt", "iTXt", "iCCP"}) {
      if (std::strncmp(message, compressed, 4) != 0) continue;
      count->charged += chunkLimit(*count);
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

}  // namespace

png_structp createLimitedReadStruct(PngMemoryCount* count, png_voidp errorPointer,
                                    png_error_ptr error, png_error_ptr warning) {
  count->warning = warning;
  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, errorPointer, error,
                                             chargeAndWarn, count, allocateCounted, releaseCounted);
  if (png == nullptr) return nullptr;
  png_set_chunk_cache_max(png, kMostPngMetadataChunks);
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
