#pragma once

// The engine tests' one source of random numbers: a small linear
// congruential generator, so a seed draws the same pictures and fields with
// every compiler and standard library (the library's distributions are not
// specified bit for bit). Tests whose expectations are written out depend on
// this exact sequence; do not change it.

#include <cstdint>

namespace unveil::testing {

class TestRandom {
 public:
  explicit TestRandom(std::uint32_t seed) : seed_(seed) {}

  // A whole number in [0, bound), bound at most 2^24.
  std::int32_t below(std::uint32_t bound) {
    seed_ = seed_ * 1664525u + 1013904223u;
    return static_cast<std::int32_t>((seed_ >> 8) % bound);
  }

 private:
  std::uint32_t seed_;
};

}  // namespace unveil::testing
