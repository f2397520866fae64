#pragma once

// The numbers an inversion press reads, parsed from texts in the order the
// press reads its fields: with the measured curves the three gammas and then
// the three maximum luminances, then the white point and the black point,
// each R, G, B. The first text that does not parse ends the press with its
// message. The window passes its fields' texts; the command-line program
// passes its options' texts, so both accept exactly the same forms.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tone_curve.h"
#include "window_access.h"

namespace unveil {

// Profile: the picture's colour profile's curves (SampledCurve), which the
// caller reads from the picture; no field gives them.
enum class CurveKind { Srgb, Measured, Profile };

// Three texts for the R, G and B of one quantity.
using RowTexts = std::array<std::string, 3>;

// The texts of a row of fields.
RowTexts textsOf(const TextFields& fields, const FieldRow& row);

// The measured curves' texts of the gamma panel.
struct CurveTexts {
  RowTexts gamma;
  RowTexts maxLuminance;
};

// What one press computes from: a curve per channel, and the white and
// black points as channel values.
struct PressInputs {
  std::array<ToneCurve, 3> curves{SrgbCurve{}, SrgbCurve{}, SrgbCurve{}};
  std::array<std::int32_t, 3> white{};
  std::array<std::int32_t, 3> black{};
};

// StrToInt of each text, R first.
std::array<std::int32_t, 3> parseIntegerRow(const RowTexts& texts);

// sRGB for every channel; or the measured curves, StrToFloat of the gammas
// R, G, B and then of the maximum luminances R, G, B. Profile is
// std::invalid_argument.
std::array<ToneCurve, 3> parseCurves(CurveKind kind, const CurveTexts& texts,
                                     const std::string& decimalSeparator);

// A press's inputs in its reading order: curves, white point, black point.
PressInputs parsePressInputs(CurveKind kind, const CurveTexts& curves, const RowTexts& white,
                             const RowTexts& black, const std::string& decimalSeparator);

// The same, from the window's fields: the gamma panel and the inversion
// panel's white and black rows.
PressInputs readPressInputs(const TextFields& fields, const InversionPanel& panel, CurveKind kind,
                            const std::string& decimalSeparator);

}  // namespace unveil
