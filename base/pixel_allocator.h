#pragma once

// Memory for picture pixels. A camera picture is tens of megabytes, and on
// first touch every 4 KiB page of fresh memory costs a page fault: for a
// 24-megapixel picture that is tens of thousands of faults, a fifth of a
// second on a virtual machine, paid at every load and copy. Blocks of 4 MiB
// and more are therefore placed on 2 MiB boundaries and marked for the
// kernel's transparent huge pages, which cuts the faults to a few dozen
// where the system allows it (and changes nothing where it does not).

#include <cstddef>
#include <cstdint>
#include <new>

namespace unveil {

void* allocatePixelMemory(std::size_t bytes);
void releasePixelMemory(void* memory, std::size_t bytes) noexcept;

template <typename T>
struct PixelAllocator {
  using value_type = T;

  PixelAllocator() = default;
  template <typename U>
  PixelAllocator(const PixelAllocator<U>&) {}

  T* allocate(std::size_t count) { return static_cast<T*>(allocatePixelMemory(count * sizeof(T))); }
  void deallocate(T* memory, std::size_t count) noexcept {
    releasePixelMemory(memory, count * sizeof(T));
  }

  friend bool operator==(const PixelAllocator&, const PixelAllocator&) { return true; }
};

// A block of picture memory left as it comes (not zeroed), released with its
// owner.
class PixelMemory {
 public:
  explicit PixelMemory(std::size_t bytes)
      : bytes_(bytes), memory_(static_cast<std::uint8_t*>(allocatePixelMemory(bytes))) {}
  ~PixelMemory() { releasePixelMemory(memory_, bytes_); }
  PixelMemory(const PixelMemory&) = delete;
  PixelMemory& operator=(const PixelMemory&) = delete;

  std::uint8_t* data() { return memory_; }

 private:
  std::size_t bytes_;
  std::uint8_t* memory_;
};

}  // namespace unveil
