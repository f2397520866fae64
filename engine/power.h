#pragma once

// Power, rounding and clamping: the small functions every formula of the
// engine is built from.

#include <cstdint>

#include "extended.h"

namespace unveil {

// base raised to exponent, tested in this order:
// - a whole exponent n with |n| ≤ 2147483647: n = 0 gives 1 for any base
//   (0⁰ = 1); otherwise square-and-multiply over the bits of |n|, each product
//   rounded to extended, and 1 ÷ product when n < 0 (a zero base then raises
//   EZeroDivide). A negative base gets the sign the parity of n implies.
// - any other exponent: base 0 gives 0 (also for a negative exponent), a
//   negative base raises EInvalidOp, and a positive base gives
//   e^(exponent × ln base), so base 1 gives exactly 1.
Extended Power(Extended base, Extended exponent);

// The nearest integer, ties to even, as a 64-bit integer; a value outside
// the 64-bit range raises EInvalidOp.
std::int64_t Round(Extended x);

// 255 above 255, 0 below 0, else n: applied to the whole 64-bit value.
constexpr std::int32_t clampByte(std::int64_t n) {
  if (n > 255) return 255;
  if (n < 0) return 0;
  return static_cast<std::int32_t>(n);
}

}  // namespace unveil
