#pragma once

// What an action may change, kept so that undo and redo can bring it back.

#include <array>
#include <cstdint>
#include <string>

#include "held_picture.h"
#include "picture_slots.h"
#include "typed_fields.h"
#include "window_access.h"

namespace unveil {

// The displayed picture, the work picture (kept only where it is not the
// displayed one, after a press that failed inside its pixel loop), every
// field's text, both swatches' fills, and which fields a finder or a pick
// wrote. The pictures are the slots' own, shared, never copied. The loaded
// picture changes only with a load.
struct WindowState {
  HeldPicture displayed;
  HeldPicture work;
  std::array<std::string, kFieldCount> fields;
  std::array<PackedColor, 2> swatches{};
  TypedFields typed;

  static WindowState of(const PictureSlots& pictures, const TextFields& fields,
                        const Swatches& swatches, const TypedFields& typed);
  // Puts the state back, the pictures through the slots (which announce
  // the displayed picture's change).
  void restore(PictureSlots& pictures, TextFields& fields, Swatches& swatches,
               TypedFields& typed) const;
  // The fields' texts; the pictures are counted by whoever keeps states,
  // once for each buffer however many states share it.
  std::uint64_t textBytes() const;
};

}  // namespace unveil
