#include "power.h"

#include <cmath>

namespace unveil {

namespace {

// base^|n| by square-and-multiply, walking the bits of |n| from the lowest.
Extended raiseToWholePower(Extended base, std::uint64_t magnitude) {
  Extended result = 1;
  Extended square = base;
  while (true) {
    if (magnitude & 1u) result = result * square;
    magnitude >>= 1;
    if (magnitude == 0) break;
    square = square * square;
  }
  return result;
}

}  // namespace

Extended Power(Extended base, Extended exponent) {
  const long double e = exponent.value();
  if (std::fabs(e) <= 2147483647.0L && e == std::trunc(e)) {
    const auto n = static_cast<std::int64_t>(e);
    if (n == 0) return 1;
    const Extended product = raiseToWholePower(base, static_cast<std::uint64_t>(n < 0 ? -n : n));
    // 1 ÷ product: a zero product raises EZeroDivide.
    return n < 0 ? Extended(1) / product : product;
  }
  if (base.value() == 0) return 0;
  // ln of a negative base.
  if (base.value() < 0) throw EInvalidOp();
  // e^(exponent × ln base)
  const Extended exponentTimesLog = exponent * Extended(std::log(base.value()));
  return Extended::checked(std::exp(exponentTimesLog.value()));
}

std::int64_t Round(Extended x) {
  // nearbyint rounds in the current mode, which the engine keeps at nearest
  // with ties to even.
  const long double rounded = std::nearbyint(x.value());
  if (!(rounded >= -9223372036854775808.0L && rounded < 9223372036854775808.0L)) {
    throw EInvalidOp();
  }
  return static_cast<std::int64_t>(rounded);
}

}  // namespace unveil
