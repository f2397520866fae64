#pragma once

// Real arithmetic of the colour engine.
//
// Every real expression is evaluated in the x87 80-bit extended format
// (64-bit significand), rounded to nearest with ties to even after each
// operation. A value is rounded to double only where it is stored into one of
// the engine's double quantities. Three faults are failures instead of
// special values: division by zero (EZeroDivide), invalid operation such as
// 0 ÷ 0 (EInvalidOp) and overflow (EOverflow). Underflow is silent: tiny
// results become subnormal or zero. Because every fault throws, no infinity
// or not-a-number ever enters a computation, so checking each result for one
// is enough to detect the fault that made it; no hardware trap is used.
//
// Extended is the value of an expression; StoredDouble is a quantity held as
// a double. Arithmetic on either yields Extended, so a formula written in its
// natural order is evaluated in extended precision as long as each operation
// has an Extended or StoredDouble operand.

#include <cmath>
#include <compare>
#include <cstdint>
#include <limits>

#include "numeric_failure.h"

static_assert(std::numeric_limits<long double>::digits == 64 &&
                  std::numeric_limits<long double>::max_exponent == 16384 &&
                  std::numeric_limits<long double>::radix == 2,
              "the engine's arithmetic needs the x87 80-bit extended long double");
static_assert(std::numeric_limits<double>::is_iec559, "double must be IEEE 754 binary64");

namespace unveil {

class Extended {
 public:
  constexpr Extended() = default;
  // Integers and doubles enter exactly.
  constexpr Extended(long double value) : value_(value) {}
  constexpr Extended(double value) : value_(value) {}
  constexpr Extended(std::int32_t value) : value_(value) {}
  constexpr Extended(std::int64_t value) : value_(static_cast<long double>(value)) {}

  constexpr long double value() const { return value_; }

  // A fresh result: infinity means the operation overflowed, not-a-number
  // that it was invalid.
  static Extended checked(long double result) {
    if (std::isnan(result)) throw EInvalidOp();
    if (std::isinf(result)) throw EOverflow();
    return Extended(result);
  }

 private:
  long double value_ = 0;
};

// Namespace-scope operators, so that StoredDouble and integer operands reach
// them through their conversions to Extended.
inline Extended operator+(Extended a, Extended b) {
  return Extended::checked(a.value() + b.value());
}
inline Extended operator-(Extended a, Extended b) {
  return Extended::checked(a.value() - b.value());
}
inline Extended operator*(Extended a, Extended b) {
  return Extended::checked(a.value() * b.value());
}
inline Extended operator/(Extended a, Extended b) {
  if (b.value() == 0) {
    if (a.value() == 0) throw EInvalidOp();
    throw EZeroDivide();
  }
  return Extended::checked(a.value() / b.value());
}
inline Extended operator-(Extended a) {
  return Extended(-a.value());
}
inline bool operator==(Extended a, Extended b) {
  return a.value() == b.value();
}
inline auto operator<=>(Extended a, Extended b) {
  return a.value() <=> b.value();
}

// A quantity stored as a double. Storing an Extended rounds it to double
// (ties to even); a value beyond the double range raises EOverflow, one too
// small becomes subnormal or zero.
class StoredDouble {
 public:
  constexpr StoredDouble() = default;
  constexpr StoredDouble(double value) : value_(value) {}
  StoredDouble(Extended value) : value_(store(value)) {}

  constexpr double value() const { return value_; }
  constexpr operator Extended() const { return Extended(value_); }

  static double store(Extended value) {
    const double rounded = static_cast<double>(value.value());
    if (std::isinf(rounded)) throw EOverflow();
    return rounded;
  }

 private:
  double value_ = 0;
};

// Puts the floating-point unit into the state the engine expects: x87 at
// 64-bit precision, round to nearest, faults masked (they are detected by
// Extended, not trapped). Called at start-up and after every arithmetic
// failure.
void establishNumericEnvironment();

}  // namespace unveil
