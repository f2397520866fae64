#pragma once

// Every control of the main window, in one table: the window is built from it
// in its order, and tests read their expectations from the same names.
// Positions and sizes are logical pixels (96 dpi) from the top-left corner of
// the client area; Qt's high-dpi scaling keeps the proportions elsewhere.

#include <array>
#include <span>

namespace unveil {

enum class ControlKind { Label, TextField, Button, Swatch, RadioGroup, Picture };

struct ControlRow {
  const char* name;
  ControlKind kind;
  int left;
  int top;
  int width;
  int height;
  // Caption or initial text, UTF-8; for the radio group its caption.
  const char* text;
  // Character height in pixels; 0 takes the window's.
  int fontPixelHeight;
  // Place in the Tab order; -1 for controls that take no focus.
  int tabIndex;
  bool visible = true;
};

std::span<const ControlRow> controlTable();

// The window's own properties.
inline constexpr const char* windowCaption =
    "加法型・乗法型色変換の逆演算（リニアRGB版）　BMP画像用　Tevrandel 2015/2/6,11,13";
inline constexpr int windowOuterWidth = 1667;
inline constexpr int windowOuterHeight = 953;
inline constexpr int windowFontPixelHeight = 11;

// RadioGroup1's items. The index of the selected item decides which pair of
// inversion buttons can be pressed: the measured curves' (Button6, Button7)
// or the sRGB curve's (Button9, Button10).
inline constexpr std::array<const char*, 2> radioGroup1Items = {"実測ガンマ値で変換", "sRGBで変換"};
inline constexpr int radioGroup1MeasuredIndex = 0;
inline constexpr int radioGroup1SrgbIndex = 1;
inline constexpr int radioGroup1InitialIndex = radioGroup1SrgbIndex;

}  // namespace unveil
