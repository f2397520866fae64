#pragma once

// Numbers in the window's text fields: the two parsers and the output.

#include <cstdint>
#include <string>

#include "extended.h"

namespace unveil {

// A 32-bit integer: leading blanks (U+0020 only), at most one sign, then a
// decimal number, or a hexadecimal one after "$", "x", "X", "0x" or "0X"
// (eight significant digits at most, the 32 bits read as signed, so
// "$FFFFFFFF" is −1). Nothing may follow the digits. Anything else throws
// EConvertError "''<text>'' は整数ではありません".
std::int32_t StrToInt(const std::string& text);

// A decimal real with the given decimal separator (one character, UTF-8):
// leading blanks, at most one sign, digits with an optional separator and
// fraction (a lone separator reads as 0), an optional exponent "E"/"e" with
// optional sign and digits (consumed while the exponent is below 500), then
// trailing blanks. All digits are accumulated as one integer in extended
// precision and scaled by ten to the power (exponent − fraction digits).
// Anything else, or a value beyond the extended range, throws
// EConvertError "'<text>' は浮動小数点数ではありません". The caller stores the
// result as a double, which may raise EOverflow.
Extended StrToFloat(const std::string& text, const std::string& decimalSeparator);

// Decimal digits, "-" before a negative number, no grouping.
std::string IntToStr(std::int64_t n);

}  // namespace unveil
