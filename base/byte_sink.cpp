/*
 * Stores bytes at the position, overwriting what is there; the vector grows only when the write
 * ends past its size.
 */
#include "byte_sink.h"

#include <algorithm>

namespace unveil {

void MemorySink::write(std::span<const std::uint8_t> bytes) {
  const std::uint64_t end = position_ + bytes.size();
  if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end));
  std::copy(bytes.begin(), bytes.end(), bytes_.begin() + static_cast<std::ptrdiff_t>(position_));
  position_ = end;
}

}  // namespace unveil
