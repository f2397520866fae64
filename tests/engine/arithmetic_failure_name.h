#pragma once

// Names the arithmetic failure a call raises, so that tables of cases can
// list the expected one as a word.

#include <string>

#include "numeric_failure.h"

namespace unveil::testing {

// "EZeroDivide", "EInvalidOp", "EOverflow", or "" when the call raises none.
template <typename Call>
std::string arithmeticFailureOf(Call call) {
  try {
    call();
  } catch (const EZeroDivide&) {
    return "EZeroDivide";
  } catch (const EInvalidOp&) {
    return "EInvalidOp";
  } catch (const EOverflow&) {
    return "EOverflow";
  }
  return "";
}

}  // namespace unveil::testing
