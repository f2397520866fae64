#pragma once

// Reading numbers from the window's fields, in the order the actions need
// them. Every read takes the field's current text and parses it afresh.

#include <array>
#include <cstdint>
#include <string>

#include "extended.h"
#include "tone_curve.h"
#include "window_access.h"

namespace unveil {

// StrToInt of the field's text.
std::int32_t readInteger(const TextFields& fields, Field field);

// StrToFloat of the field's text, stored as a double.
StoredDouble readReal(const TextFields& fields, Field field, const std::string& decimalSeparator);

// Three integer fields, in order.
std::array<std::int32_t, 3> readIntegers(const TextFields& fields, Field first, Field second,
                                         Field third);

// Gammas from Edit21, Edit22, Edit23, then maximum luminances from Edit24,
// Edit25, Edit26: one measured curve per channel R, G, B.
std::array<MeasuredCurve, 3> readMeasuredCurves(const TextFields& fields,
                                                const std::string& decimalSeparator);

// The three curves of an inversion press: the sRGB curve for every channel,
// or the measured curves read as readMeasuredCurves does, with their maximum
// luminances (zero for sRGB, where none is used).
struct PressCurves {
  std::array<ToneCurve, 3> curves = {SrgbCurve{}, SrgbCurve{}, SrgbCurve{}};
  std::array<StoredDouble, 3> maxLuminance{};
};
PressCurves readPressCurves(const TextFields& fields, const std::string& decimalSeparator,
                            bool measured);

}  // namespace unveil
