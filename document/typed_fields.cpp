/*
 * Keeps one measured flag per field and decides from them which point rows a press has to store as
 * text. Typing clears a single flag, a finder or pick that succeeded sets a row of three, and
 * rowsOfPress reads them without changing them.
 */
#include "typed_fields.h"

#include <algorithm>

namespace unveil {

void TypedFields::typed(Field field) {
  measured_[index(field)] = false;
}

void TypedFields::markMeasured(const FieldRow& row) {
  for (Field field : row) measured_[index(field)] = true;
}

void TypedFields::measuredBy(const RecipeStep& step) {
  const InversionPanel& panel = step.additive ? kAdditivePanel : kMultiplicativePanel;
  // A finder and an Extremes pick write both rows, while a mean pick writes one, so the other row
  // keeps its flags.
  if (step.action == RecipeAction::Find ||
      (step.action == RecipeAction::Pick && step.use == AreaUse::Extremes)) {
    markMeasured(panel.white);
    markMeasured(panel.black);
  } else if (step.action == RecipeAction::Pick) {
    markMeasured(step.use == AreaUse::WhiteMean ? panel.white : panel.black);
  }
}

std::vector<TypedRow> TypedFields::rowsOfPress(const InversionPanel& panel, CurveKind curve,
                                               const TextFields& fields) const {
  std::vector<RecipeRow> rows{RecipeRow::White, RecipeRow::Black};
  if (curve == CurveKind::Measured)
    rows.insert(rows.end(), {RecipeRow::Gamma, RecipeRow::MaxLuminance});
  std::vector<TypedRow> typedRows;
  for (RecipeRow row : rows) {
    const FieldRow& rowOfFields = rowFields(row, panel);
    // One typed channel is enough to store the row, and then with all three texts.
    if (std::all_of(rowOfFields.begin(), rowOfFields.end(),
                    [this](Field field) { return measured(field); }))
      continue;
    TypedRow texts{row, {}};
    for (std::size_t channel = 0; channel < 3; ++channel)
      texts.texts[channel] = fields.text(rowOfFields[channel]);
    typedRows.push_back(texts);
  }
  return typedRows;
}

}  // namespace unveil
