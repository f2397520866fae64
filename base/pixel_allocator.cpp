/*
 * Serves small blocks from operator new and large ones from aligned_alloc. Nothing records which
 * was used: releasePixelMemory repeats the size test, so it must get the byte count first asked
 * for, not the rounded one.
 */
#include "pixel_allocator.h"

#include <sys/mman.h>

#include <cstdlib>

namespace unveil {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeThreshold = std::size_t{4} << 20;

std::size_t roundedToHugePages(std::size_t bytes) {
  return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* allocatePixelMemory(std::size_t bytes) {
  if (bytes < kHugeThreshold) return ::operator new(bytes);
  // aligned_alloc is given a multiple of its alignment: 5 MiB becomes 6 MiB.
  const std::size_t rounded = roundedToHugePages(bytes);
  void* memory = std::aligned_alloc(kHugePage, rounded);
  if (memory == nullptr) throw std::bad_alloc();
  // Advice only: where huge pages are off, the memory is ordinary.
  madvise(memory, rounded, MADV_HUGEPAGE);
  return memory;
}

void releasePixelMemory(void* memory, std::size_t bytes) noexcept {
  if (bytes < kHugeThreshold) {
    ::operator delete(memory);
  } else {
    std::free(memory);
  }
}

}  // namespace unveil
