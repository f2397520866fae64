/*
 * Turns an operation into its panel's fields and types the given rows there. typeSettings looks up
 * the panel, and typeRow steps from a row's first field to the other two.
 */
#include "panel_fields.h"

namespace unveil {

namespace {

void typeRow(TextFields& fields, Field first, const std::optional<FieldTexts>& texts) {
  if (!texts) return;
  for (int channel = 0; channel < 3; ++channel) {
    fields.setText(fieldAfter(first, channel), (*texts)[channel]);
  }
}

}  // namespace

PanelFields panelFieldsOf(Operation operation) {
  if (operation == Operation::Multiplicative) {
    // The colour fields are listed singly because their numbers are not consecutive, unlike those
    // of the point rows.
    return {Panel::Multiplicative,
            Field::Edit14,
            Field::Edit17,
            Field::Edit20,
            {Field::Edit8, Field::Edit9, Field::Edit13}};
  }
  return {Panel::Additive,
          Field::Edit5,
          Field::Edit10,
          Field::Edit4,
          {Field::Edit1, Field::Edit2, Field::Edit3}};
}

Field fieldAfter(Field field, int offset) {
  // Relies on a row's three enumerators having consecutive values: Edit14 with offset 2 must be
  // Edit16.
  return static_cast<Field>(static_cast<int>(field) + offset);
}

void typeSettings(TextFields& fields, const Settings& settings) {
  const PanelFields panel = panelFieldsOf(settings.operation);
  typeRow(fields, panel.firstWhite, settings.white);
  typeRow(fields, panel.firstBlack, settings.black);
  // The gamma and maximum luminance rows are the same fields for both operations.
  typeRow(fields, Field::Edit21, settings.gamma);
  typeRow(fields, Field::Edit24, settings.maxLuminance);
}

}  // namespace unveil
