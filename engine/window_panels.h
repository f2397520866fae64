#pragma once

// The window's controls that the engine reads and writes, named once.
//
// The window numbers its text fields Edit1 … Edit26 and its two swatches
// Shape1 and Shape2; this file is the only place in the engine that says
// which number holds which quantity. Everything else speaks of a panel's
// white point, black point, transparency and colour, and of the gamma
// panel's rows.

#include <array>

namespace unveil {

// The window's text fields.
enum class Field {
  Edit1 = 1,
  Edit2,
  Edit3,
  Edit4,
  Edit5,
  Edit6,
  Edit7,
  Edit8,
  Edit9,
  Edit10,
  Edit11,
  Edit12,
  Edit13,
  Edit14,
  Edit15,
  Edit16,
  Edit17,
  Edit18,
  Edit19,
  Edit20,
  Edit21,
  Edit22,
  Edit23,
  Edit24,
  Edit25,
  Edit26,
};
inline constexpr int kFieldCount = 26;

enum class Swatch { Shape1, Shape2 };

// Three fields for the R, G and B of one quantity.
using FieldRow = std::array<Field, 3>;

// One of the two inversion panels: the white point (max) and black point
// (min) rows it reads, and the transparency, colour row and swatch it shows.
struct InversionPanel {
  FieldRow white;
  FieldRow black;
  Field transparency;
  FieldRow colour;
  Swatch swatch;
};

inline constexpr InversionPanel kAdditivePanel{
    {Field::Edit5, Field::Edit6, Field::Edit7},
    {Field::Edit10, Field::Edit11, Field::Edit12},
    Field::Edit4,
    {Field::Edit1, Field::Edit2, Field::Edit3},
    Swatch::Shape1,
};

inline constexpr InversionPanel kMultiplicativePanel{
    {Field::Edit14, Field::Edit15, Field::Edit16},
    {Field::Edit17, Field::Edit18, Field::Edit19},
    Field::Edit20,
    {Field::Edit8, Field::Edit9, Field::Edit13},
    Swatch::Shape2,
};

// The gamma panel: a display's measured gamma and maximum luminance (the
// luminance of the largest channel value) per channel.
struct CurvePanel {
  FieldRow gamma;
  FieldRow maxLuminance;
};

inline constexpr CurvePanel kCurvePanel{
    {Field::Edit21, Field::Edit22, Field::Edit23},
    {Field::Edit24, Field::Edit25, Field::Edit26},
};

// What the fields show when the window opens.
using RowInitialTexts = std::array<const char*, 3>;
inline constexpr RowInitialTexts kInitialWhite{"255", "255", "255"};
inline constexpr RowInitialTexts kInitialBlack{"0", "0", "0"};
inline constexpr RowInitialTexts kInitialGamma{"2.02334", "2.126775", "1.970057"};
inline constexpr RowInitialTexts kInitialMaxLuminance{"61.3", "147.26", "11.52"};
// Estimates not yet made.
inline constexpr const char* kInitialEstimate = "?";

// The text the field shows when the window opens.
constexpr const char* initialText(Field field) {
  const auto rowText = [field](const FieldRow& row, const RowInitialTexts& texts) -> const char* {
    for (std::size_t channel = 0; channel < row.size(); ++channel) {
      if (row[channel] == field) return texts[channel];
    }
    return nullptr;
  };
  for (const InversionPanel* panel : {&kAdditivePanel, &kMultiplicativePanel}) {
    if (const char* text = rowText(panel->white, kInitialWhite)) return text;
    if (const char* text = rowText(panel->black, kInitialBlack)) return text;
  }
  if (const char* text = rowText(kCurvePanel.gamma, kInitialGamma)) return text;
  if (const char* text = rowText(kCurvePanel.maxLuminance, kInitialMaxLuminance)) return text;
  return kInitialEstimate;
}

}  // namespace unveil
