/*
 * Reads integers and reals out of field text and turns integers back into text. Both parsers move
 * one position rightwards, past blanks and sign and then through the digits, and throw at the
 * first thing that does not fit, so a partly read number is never returned. Integers are
 * range-checked while they grow; reals gather their digits into one Extended and are scaled once
 * at the end.
 */
#include "number_text.h"

#include <cmath>

namespace unveil {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Gives -1 for a character that is no hexadecimal digit, so the caller must test the result before
// adding it.
int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// position may equal text.size(), where the remainder is empty; past that, compare would throw.
bool startsWithAt(const std::string& text, std::size_t position, const std::string& prefix) {
  return text.compare(position, prefix.size(), prefix) == 0;
}

// Length of the hexadecimal prefix at position, or 0.
std::size_t hexPrefixLength(const std::string& text, std::size_t position) {
  if (position >= text.size()) return 0;
  const char c = text[position];
  if (c == '$' || c == 'x' || c == 'X') return 1;
  // A "0" with no x after it is left to the decimal branch, so "012" reads as 12.
  if (c == '0' && position + 1 < text.size() &&
      (text[position + 1] == 'x' || text[position + 1] == 'X')) {
    return 2;
  }
  return 0;
}

// 10^n by square-and-multiply; infinity past the extended range.
long double tenToThePower(int n) {
  long double result = 1;
  long double square = 10;
  // The bits of n pick the squares to multiply in: n = 5 (binary 101) takes 10, skips 100 and
  // takes 10000, giving 100000.
  for (; n > 0; n >>= 1) {
    if (n & 1) result *= square;
    square *= square;
  }
  return result;
}

// Leading blanks (U+0020 only), then at most one sign; true for "-".
bool skipBlanksAndSign(const std::string& text, std::size_t& position) {
  while (position < text.size() && text[position] == ' ') ++position;
  // Blanks after the sign are not skipped, so "- 5" fails in both parsers.
  if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
    return text[position++] == '-';
  }
  return false;
}

}  // namespace

std::int32_t StrToInt(const std::string& text) {
  const auto fail = [&text]() { return EConvertError::notAnInteger(text); };
  std::size_t position = 0;
  const bool negative = skipBlanksAndSign(text, position);

  if (const std::size_t prefix = hexPrefixLength(text, position); prefix != 0) {
    position += prefix;
    std::uint32_t accumulated = 0;
    const std::size_t firstDigit = position;
    for (; position < text.size(); ++position) {
      const int digit = hexDigitValue(text[position]);
      if (digit < 0) throw fail();
      // Tested before the multiplication, so a ninth significant digit is refused instead of
      // wrapping round; leading zeros leave accumulated at 0 and do not count.
      if (accumulated > 0x0FFFFFFFu) throw fail();
      accumulated = accumulated * 16 + static_cast<std::uint32_t>(digit);
    }
    if (position == firstDigit) throw fail();
    // The 32 bits are a signed value; "-" negates it with wraparound.
    return static_cast<std::int32_t>(negative ? 0u - accumulated : accumulated);
  }

  std::int64_t accumulated = 0;
  const std::size_t firstDigit = position;
  for (; position < text.size(); ++position) {
    if (!isDigit(text[position])) throw fail();
    // Lets the next step reach 2147483649 at most, so the 64-bit sum cannot overflow however long
    // the text is. The exact limit is checked after the sign is applied, because 2147483648 is
    // valid only as a negative.
    if (accumulated > 214748364) throw fail();
    accumulated = accumulated * 10 + (text[position] - '0');
  }
  if (position == firstDigit) throw fail();
  const std::int64_t value = negative ? -accumulated : accumulated;
  if (value < -2147483648LL || value > 2147483647LL) throw fail();
  return static_cast<std::int32_t>(value);
}

Extended StrToFloat(const std::string& text, const std::string& decimalSeparator) {
  const auto fail = [&text]() { return EConvertError::notAReal(text); };
  const std::string separator = decimalSeparator.empty() ? "." : decimalSeparator;
  std::size_t position = 0;
  const bool negative = skipBlanksAndSign(text, position);

  // The parse failures thrown in here pass the catch below untouched, as EConvertError is not an
  // ArithmeticFailure.
  try {
    // All digits, before and after the separator, as one integer.
    Extended digits = 0;
    int fractionDigits = 0;
    const std::size_t numberStart = position;
    for (; position < text.size() && isDigit(text[position]); ++position) {
      digits = digits * 10 + (text[position] - '0');
    }
    if (startsWithAt(text, position, separator)) {
      position += separator.size();
      for (; position < text.size() && isDigit(text[position]); ++position) {
        digits = digits * 10 + (text[position] - '0');
        ++fractionDigits;
      }
    }
    // Compares positions instead of counting digits, so a lone separator gets through and reads as
    // 0.
    if (position == numberStart) throw fail();

    int exponent = 0;
    if (position < text.size() && (text[position] == 'E' || text[position] == 'e')) {
      ++position;
      bool negativeExponent = false;
      if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negativeExponent = text[position] == '-';
        ++position;
      }
      // The bound is tested before each digit: "1E4999" is read whole, while "1E5000" stops at 500
      // and its last 0 then fails as trailing text.
      for (; position < text.size() && isDigit(text[position]) && exponent < 500; ++position) {
        exponent = exponent * 10 + (text[position] - '0');
      }
      if (negativeExponent) exponent = -exponent;
    }

    while (position < text.size() && text[position] == ' ') ++position;
    if (position != text.size()) throw fail();

    // digits × 10^(exponent − fraction digits): multiply for a positive
    // power, divide for a negative one.
    const int scale = exponent - fractionDigits;
    // For "1.25E3" digits is 125 and scale is 3 - 2 = 1, giving 125 × 10 = 1250.
    const long double powerOfTen = tenToThePower(std::abs(scale));
    Extended value;
    // Zero is settled first, so that it never meets an infinite power of ten.
    if (digits == 0) {
      value = 0;
    } else if (scale >= 0) {
      value = digits * Extended(powerOfTen);
    } else if (std::isinf(powerOfTen)) {
      value = 0;  // below the smallest extended: underflow, not a failure
    } else {
      value = digits / Extended(powerOfTen);
    }
    return negative ? -value : value;
  } catch (const ArithmeticFailure&) {
    // Beyond the extended range.
    throw fail();
  }
}

std::string IntToStr(std::int64_t n) {
  return std::to_string(n);
}

}  // namespace unveil
