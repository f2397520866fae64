#include "extended.h"

#include <cfenv>

namespace unveil {

void establishNumericEnvironment() {
  // x87 control word: all exceptions masked, 64-bit precision, round to
  // nearest.
  const unsigned short x87ControlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(x87ControlWord));
  std::fesetround(FE_TONEAREST);
  std::feclearexcept(FE_ALL_EXCEPT);
}

}  // namespace unveil
