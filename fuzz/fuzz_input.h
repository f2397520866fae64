#pragma once

// Reading a fuzzer's bytes as the values a target needs. Past the end every
// value is 0 and every text empty, so any input is a valid one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace unveil::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : bytes_(data, size) {}

  std::uint8_t byte() { return next_ < bytes_.size() ? bytes_[next_++] : 0; }

  // A number from low to high.
  int between(int low, int high) { return low + byte() % (high - low + 1); }

  std::int32_t int32() {
    std::uint32_t value = 0;
    for (int part = 0; part < 4; ++part) value = value << 8 | byte();
    return static_cast<std::int32_t>(value);
  }

  // Up to maximumLength bytes, the length first.
  std::string text(std::size_t maximumLength) {
    const std::size_t length = std::min<std::size_t>(byte() % (maximumLength + 1), remaining());
    std::string result(reinterpret_cast<const char*>(bytes_.data() + next_), length);
    next_ += length;
    return result;
  }

  std::span<const std::uint8_t> rest() { return bytes_.subspan(next_); }
  std::size_t remaining() const { return bytes_.size() - next_; }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

}  // namespace unveil::fuzzing
