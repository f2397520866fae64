#pragma once

// The failures of field parsing and of real arithmetic, with the texts the
// user sees.

#include <string>

#include "failure.h"

namespace unveil {

// A field whose text is not a number in the accepted form.
class EConvertError : public Failure {
 public:
  using Failure::Failure;
  // "''<text>'' は整数ではありません" (two apostrophes on each side).
  static EConvertError notAnInteger(const std::string& text);
  // "'<text>' は浮動小数点数ではありません".
  static EConvertError notAReal(const std::string& text);
};

// A fault of real arithmetic: division by zero, invalid operation, overflow.
class ArithmeticFailure : public Failure {
 public:
  using Failure::Failure;
};

class EZeroDivide : public ArithmeticFailure {
 public:
  EZeroDivide() : ArithmeticFailure("0 による浮動小数点数除算") {}
};

class EInvalidOp : public ArithmeticFailure {
 public:
  EInvalidOp() : ArithmeticFailure("不正な浮動小数点数演算命令") {}
};

class EOverflow : public ArithmeticFailure {
 public:
  EOverflow() : ArithmeticFailure("浮動小数点数のオーバーフロー") {}
};

inline EConvertError EConvertError::notAnInteger(const std::string& text) {
  return EConvertError("''" + text + "'' は整数ではありません");
}

inline EConvertError EConvertError::notAReal(const std::string& text) {
  return EConvertError("'" + text + "' は浮動小数点数ではありません");
}

}  // namespace unveil
