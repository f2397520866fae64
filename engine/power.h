#pragma once

// Power and rounding: the small functions every formula of the engine is
// built from.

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

}  // namespace unveil
