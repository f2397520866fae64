#pragma once

// Which of the window's fields an operation uses, and the typing of the
// command line's texts into them, shared by the whole-picture and the
// band-by-band roads.

#include <array>

#include "plan.h"
#include "window_access.h"

namespace unveil {

// Where an operation's panel keeps its numbers. find reads the additive
// panel; both finders give the same points.
struct PanelFields {
  Panel panel;
  Field firstWhite;
  Field firstBlack;
  Field transparency;
  std::array<Field, 3> colour;
};

PanelFields panelFieldsOf(Operation operation);

// The field `offset` places after `field` (the G and B of an R field).
Field fieldAfter(Field field, int offset);

// Whether the finder must fill the points before the given ones are typed.
inline bool needsFinder(const Settings& settings) {
  return !settings.white || !settings.black;
}

// Types the rows the command line gives (white and black points, gammas,
// maximum luminances) over the fields, as a user typing over the finder's
// numbers would; rows not given keep their texts.
void typeSettings(TextFields& fields, const Settings& settings);

}  // namespace unveil
