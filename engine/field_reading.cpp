#include "field_reading.h"

#include "number_text.h"

namespace unveil {

std::int32_t readInteger(const TextFields& fields, Field field) {
  return StrToInt(fields.text(field));
}

StoredDouble readReal(const TextFields& fields, Field field, const std::string& decimalSeparator) {
  return StrToFloat(fields.text(field), decimalSeparator);
}

std::array<std::int32_t, 3> readIntegers(const TextFields& fields, Field first, Field second,
                                         Field third) {
  const std::int32_t a = readInteger(fields, first);
  const std::int32_t b = readInteger(fields, second);
  const std::int32_t c = readInteger(fields, third);
  return {a, b, c};
}

std::array<MeasuredCurve, 3> readMeasuredCurves(const TextFields& fields,
                                                const std::string& decimalSeparator) {
  const StoredDouble gammaR = readReal(fields, Field::Edit21, decimalSeparator);
  const StoredDouble gammaG = readReal(fields, Field::Edit22, decimalSeparator);
  const StoredDouble gammaB = readReal(fields, Field::Edit23, decimalSeparator);
  const StoredDouble maxR = readReal(fields, Field::Edit24, decimalSeparator);
  const StoredDouble maxG = readReal(fields, Field::Edit25, decimalSeparator);
  const StoredDouble maxB = readReal(fields, Field::Edit26, decimalSeparator);
  return {MeasuredCurve{gammaR, maxR}, MeasuredCurve{gammaG, maxG}, MeasuredCurve{gammaB, maxB}};
}

PressCurves readPressCurves(const TextFields& fields, const std::string& decimalSeparator,
                            bool measured) {
  PressCurves press;
  if (!measured) return press;
  const std::array<MeasuredCurve, 3> curves = readMeasuredCurves(fields, decimalSeparator);
  for (int channel = 0; channel < 3; ++channel) {
    press.curves[channel] = curves[channel];
    press.maxLuminance[channel] = curves[channel].maxLuminance;
  }
  return press;
}

}  // namespace unveil
