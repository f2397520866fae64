#include "field_reading.h"

#include "number_text.h"

namespace unveil {

std::int32_t readInteger(const ActionContext& context, Field field) {
  return StrToInt(context.fields.text(field));
}

StoredDouble readReal(const ActionContext& context, Field field) {
  return StrToFloat(context.fields.text(field), context.decimalSeparator);
}

std::array<std::int32_t, 3> readIntegers(const ActionContext& context, Field first, Field second,
                                         Field third) {
  const std::int32_t a = readInteger(context, first);
  const std::int32_t b = readInteger(context, second);
  const std::int32_t c = readInteger(context, third);
  return {a, b, c};
}

std::array<MeasuredCurve, 3> readMeasuredCurves(const ActionContext& context) {
  const StoredDouble gammaR = readReal(context, Field::Edit21);
  const StoredDouble gammaG = readReal(context, Field::Edit22);
  const StoredDouble gammaB = readReal(context, Field::Edit23);
  const StoredDouble maxR = readReal(context, Field::Edit24);
  const StoredDouble maxG = readReal(context, Field::Edit25);
  const StoredDouble maxB = readReal(context, Field::Edit26);
  return {MeasuredCurve{gammaR, maxR}, MeasuredCurve{gammaG, maxG}, MeasuredCurve{gammaB, maxB}};
}

}  // namespace unveil
