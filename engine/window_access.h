#pragma once

// What the engine sees of the window: text fields by name, the two swatches,
// and the three picture slots. The window implements these over its widgets;
// tests and the command-line program use plain objects.

#include <string>

#include "packed_color.h"
#include "picture_slots.h"
#include "window_panels.h"

namespace unveil {

class TextFields {
 public:
  virtual ~TextFields() = default;
  // Texts are UTF-8.
  virtual std::string text(Field field) const = 0;
  // Replaces the whole text.
  virtual void setText(Field field, const std::string& text) = 0;
};

class Swatches {
 public:
  virtual ~Swatches() = default;
  virtual void setFillColor(Swatch swatch, PackedColor color) = 0;
  virtual PackedColor fillColor(Swatch swatch) const = 0;
};

// Everything one action may touch. The decimal separator is that of the
// user's regional settings at the moment the action starts (UTF-8, one
// character).
struct ActionContext {
  TextFields& fields;
  Swatches& swatches;
  PictureSlots& pictures;
  std::string decimalSeparator = ".";
};

}  // namespace unveil
