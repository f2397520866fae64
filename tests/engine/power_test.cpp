/*
 * Checks the extended-precision arithmetic, the power function, rounding and channel clamping
 * against tables of inputs, each with its exact result or the name of the failure it must raise.
 * Division by zero, invalid operations and overflow must raise failures, while underflow passes
 * silently. The values are chosen at the borders between these outcomes and between the ways a
 * power is computed. Several of them need a long double with a wider range and more precision than
 * a double.
 */
#include "power.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "arithmetic_failure_name.h"
#include "channel_range.h"

namespace unveil {
namespace {

using testing::arithmeticFailureOf;

TEST(ExtendedArithmetic, FaultsBecomeFailures) {
  const Extended largest = std::numeric_limits<long double>::max();
  struct Case {
    const char* name;
    // Kept as a callable so that the arithmetic runs inside arithmeticFailureOf, not while the
    // table is being built.
    std::function<void()> action;
    const char* failure;
  };
  const Case cases[] = {
      {"1 / 0", [] { Extended(1) / Extended(0); }, "EZeroDivide"},
      {"-1 / 0", [] { Extended(-1) / Extended(0); }, "EZeroDivide"},
      {"0 / 0", [] { Extended(0) / Extended(0); }, "EInvalidOp"},
      {"max * 2", [&] { largest * 2; }, "EOverflow"},
      {"max + max", [&] { largest + largest; }, "EOverflow"},
      {"-max - max", [&] { -largest - largest; }, "EOverflow"},
      {"store 1e400 as double", [] { StoredDouble(Extended(1e400L)); }, "EOverflow"},
      {"store 1e-400 as double", [] { StoredDouble(Extended(1e-400L)); }, ""},
      {"tiny * tiny underflows silently", [] { Extended(1e-4000L) * Extended(1e-4000L); }, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(arithmeticFailureOf(c.action), c.failure) << c.name;
}

TEST(ExtendedArithmetic, ProductsStayInExtendedUntilStored) {
  // 1/3 in extended, times 3, is 1 exactly only when not rounded to double
  // in between; the stored double of 0.1 × 3 differs from 0.3.
  const Extended third = Extended(1) / 3;
  EXPECT_EQ((third * 3).value(), 1.0L);
  // Shows that rounding a third to double does change it, so the exact 1 above depends on the
  // extended value being kept.
  EXPECT_NE(third.value(), static_cast<long double>(static_cast<double>(third.value())));
  // 1e-400 lies below the smallest subnormal double, about 4.9e-324, and becomes 0; 4e-320 lies
  // above it and must not be flushed to 0.
  EXPECT_EQ(StoredDouble(Extended(1e-400L)).value(), 0.0);
  EXPECT_EQ(StoredDouble(Extended(4e-320L)).value(), 4e-320);  // subnormal
}

TEST(Power, SpecialCases) {
  struct Case {
    long double base;
    long double exponent;
    long double expected;
    const char* failure;
  };
  // A negative base works with whole exponents only. 1e10 is whole and even, yet -0.5 fails with
  // it, because past the whole-number path the power needs a logarithm of the base. A zero base
  // fails for -1 but gives 0 for -0.5.
  const Case cases[] = {
      {0, 2.4L, 0, ""},
      {0, 0, 1, ""},
      {0, -0.5L, 0, ""},
      {0, -1, 0, "EZeroDivide"},
      {-0.5L, 2, 0.25L, ""},
      {-0.5L, 2.4L, 0, "EInvalidOp"},
      {1, 2.4L, 1, ""},
      {-2, 3, -8, ""},
      {-2, -3, -0.125L, ""},
      {2, -2, 0.25L, ""},
      {7, 0, 1, ""},
      {10, 5000, 0, "EOverflow"},
      {10, 1e10L, 0, "EOverflow"},  // beyond the whole-number path, via exp
      {0.5L, 1e10L, 0, ""},         // underflow to 0, silent
      {-0.5L, 1e10L, 0, "EInvalidOp"},
      {4, 0.5L, 2, ""},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(static_cast<double>(c.base)) + " ^ " +
                             std::to_string(static_cast<double>(c.exponent));
    // No row expects this value, so a result that was never assigned cannot pass for a computed
    // one.
    long double result = -12345;
    EXPECT_EQ(arithmeticFailureOf([&] { result = Power(c.base, c.exponent).value(); }), c.failure)
        << name;
    // A row that names a failure has no result to compare; its expected value is only a filler.
    if (*c.failure == '\0') {
      EXPECT_EQ(result, c.expected) << name;
    }
  }
}

// The exponent 5 is 101 in binary, so the product is 3 × 81 = 243.
TEST(Power, WholeExponentsMultiplyBitByBit) {
  // 3^5 through square-and-multiply is exact; so is 2^-3.
  EXPECT_EQ(Power(3, 5).value(), 243.0L);
  EXPECT_EQ(Power(2, -3).value(), 0.125L);
  // 1.1^4 = (1.1 × 1.1)² with each product rounded to extended.
  const long double square = 1.1L * 1.1L;
  EXPECT_EQ(Power(1.1L, 4).value(), square * square);
}

TEST(Round, TiesToEvenAndRange) {
  struct Case {
    long double x;
    std::int64_t expected;
  };
  const Case cases[] = {
      {0.5L, 0},
      {1.5L, 2},
      {2.5L, 2},
      {-0.5L, 0},
      {-1.5L, -2},
      {254.5L, 254},
      {255.5L, 256},
      {187.516L, 188},
      {0.49L, 0},
      {-0.51L, -1},
      {-9223372036854775808.0L, std::numeric_limits<std::int64_t>::min()},
  };
  for (const Case& c : cases) EXPECT_EQ(Round(c.x), c.expected) << static_cast<double>(c.x);
  // 2^63 is one more than the largest 64-bit integer and must fail, while -2^63 in the table is
  // the smallest one and must pass. The next line takes the nearest double below -2^63.
  EXPECT_THROW(Round(9223372036854775808.0L), EInvalidOp);
  EXPECT_THROW(Round(-9223372036854777856.0L), EInvalidOp);
  EXPECT_THROW(Round(1e30L), EInvalidOp);
}

// Clamping has to come before narrowing to 32 bits: 3000000000 would wrap to -1294967296 and clamp
// to 0 instead of 255.
TEST(ClampChannel, WholeSixtyFourBitValue) {
  struct Case {
    std::int64_t n;
    std::int32_t expected;
  };
  const Case cases[] = {{256, 255},
                        {255, 255},
                        {0, 0},
                        {-1, 0},
                        {3000000000LL, 255},
                        {-3000000000LL, 0},
                        {128, 128},
                        {std::numeric_limits<std::int64_t>::max(), 255}};
  for (const Case& c : cases) EXPECT_EQ(clampChannel(c.n), c.expected) << c.n;
}

}  // namespace
}  // namespace unveil
