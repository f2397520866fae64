#pragma once

// The window's fields and swatches as plain objects, for running the
// engine's actions without a window.

#include <array>
#include <map>
#include <string>

#include "window_access.h"

namespace unveil {

class PlainTextFields : public TextFields {
 public:
  // Every field starts with its initial text.
  PlainTextFields();
  std::string text(Field field) const override { return texts_.at(field); }
  void setText(Field field, const std::string& text) override { texts_[field] = text; }

 private:
  std::map<Field, std::string> texts_;
};

class PlainSwatches : public Swatches {
 public:
  void setFillColor(Swatch swatch, PackedColor color) override {
    colors_[static_cast<std::size_t>(swatch)] = color;
  }
  PackedColor fillColor(Swatch swatch) const override {
    return colors_[static_cast<std::size_t>(swatch)];
  }

 private:
  // Both start white.
  std::array<PackedColor, 2> colors_{0xFFFFFF, 0xFFFFFF};
};

}  // namespace unveil
