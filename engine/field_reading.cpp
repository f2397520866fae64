/*
 * Turns the texts of a press into numbers, in a fixed order that decides which failure is raised
 * when several texts are bad. readPressInputs gathers the window's texts and hands them to
 * parsePressInputs, which callers with texts of their own can use directly.
 */
#include "field_reading.h"

#include <stdexcept>

#include "number_text.h"

namespace unveil {

RowTexts textsOf(const TextFields& fields, const FieldRow& row) {
  return {fields.text(row[0]), fields.text(row[1]), fields.text(row[2])};
}

std::array<std::int32_t, 3> parseIntegerRow(const RowTexts& texts) {
  const std::int32_t r = StrToInt(texts[0]);
  const std::int32_t g = StrToInt(texts[1]);
  const std::int32_t b = StrToInt(texts[2]);
  return {r, g, b};
}

std::array<ToneCurve, 3> parseCurves(CurveKind kind, const CurveTexts& texts,
                                     const std::string& decimalSeparator) {
  // Returns before looking at the gamma and luminance texts, so a malformed one does not stop an
  // sRGB press.
  if (kind == CurveKind::Srgb) return {SrgbCurve{}, SrgbCurve{}, SrgbCurve{}};
  if (kind == CurveKind::Profile) {
    throw std::invalid_argument("a profile's curves come from the picture, not from fields");
  }
  std::array<StoredDouble, 3> gamma{};
  std::array<StoredDouble, 3> maximum{};
  // Finishes all three gammas first: a bad gamma for B is raised before a bad maximum luminance
  // for R.
  for (int channel = 0; channel < 3; ++channel)
    gamma[channel] = StrToFloat(texts.gamma[channel], decimalSeparator);
  for (int channel = 0; channel < 3; ++channel)
    maximum[channel] = StrToFloat(texts.maxLuminance[channel], decimalSeparator);
  return {MeasuredCurve{gamma[0], maximum[0]}, MeasuredCurve{gamma[1], maximum[1]},
          MeasuredCurve{gamma[2], maximum[2]}};
}

PressInputs parsePressInputs(CurveKind kind, const CurveTexts& curves, const RowTexts& white,
                             const RowTexts& black, const std::string& decimalSeparator) {
  PressInputs inputs;
  inputs.curves = parseCurves(kind, curves, decimalSeparator);
  inputs.white = parseIntegerRow(white);
  inputs.black = parseIntegerRow(black);
  return inputs;
}

PressInputs readPressInputs(const TextFields& fields, const InversionPanel& panel, CurveKind kind,
                            const std::string& decimalSeparator) {
  // Fetched for every kind of curve, though only Measured parses them.
  const CurveTexts curves{textsOf(fields, kCurvePanel.gamma),
                          textsOf(fields, kCurvePanel.maxLuminance)};
  // The two rows may be fetched in either order; parsePressInputs still parses white before black.
  return parsePressInputs(kind, curves, textsOf(fields, panel.white), textsOf(fields, panel.black),
                          decimalSeparator);
}

}  // namespace unveil
