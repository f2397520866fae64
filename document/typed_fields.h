#pragma once

// Which fields were typed. A finder or an area pick writes points that a
// recipe finds or picks again in every picture it is applied to, so a press
// records only the rows of its fields that were typed (or left as they were
// at the load), with their texts.

#include <array>
#include <vector>

#include "recipe.h"
#include "window_access.h"

namespace unveil {

class TypedFields {
 public:
  // Every field counts as typed, as after a load.
  TypedFields() = default;

  // The user typed into the field: its text is no longer what a finder or
  // a pick wrote.
  void typed(Field field);
  // A step that succeeded: the rows a finder or an area pick wrote are
  // measured; other steps write no point.
  void measuredBy(const RecipeStep& step);
  bool measured(Field field) const { return measured_[index(field)]; }

  // The rows a press with `curve` reads from `panel` that were typed, with
  // their texts: the white and black points, and for the measured curves
  // the gamma panel's rows. A row counts as found while all three of its
  // fields were written by a finder or a pick.
  std::vector<TypedRow> rowsOfPress(const InversionPanel& panel, CurveKind curve,
                                    const TextFields& fields) const;

  bool operator==(const TypedFields&) const = default;

 private:
  static std::size_t index(Field field) { return static_cast<std::size_t>(field) - 1; }
  void markMeasured(const FieldRow& row);

  std::array<bool, kFieldCount> measured_{};
};

}  // namespace unveil
