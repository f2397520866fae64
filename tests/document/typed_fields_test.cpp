// Which fields were typed: what each step marks as found, a field typed over
// a found point, and the rows a press records.

#include "typed_fields.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "plain_window.h"

namespace unveil {
namespace {

std::vector<Field> measuredFields(const TypedFields& typed) {
  std::vector<Field> measured;
  for (int number = 1; number <= kFieldCount; ++number)
    if (typed.measured(static_cast<Field>(number))) measured.push_back(static_cast<Field>(number));
  return measured;
}

std::vector<Field> fieldsOf(std::initializer_list<FieldRow> rows) {
  std::vector<Field> fields;
  for (const FieldRow& row : rows) fields.insert(fields.end(), row.begin(), row.end());
  std::sort(fields.begin(), fields.end());
  return fields;
}

RecipeStep stepOf(RecipeAction action, bool additive, AreaUse use = AreaUse::WhiteMean) {
  RecipeStep step;
  step.action = action;
  step.additive = additive;
  step.use = use;
  return step;
}

TEST(TypedFields, EachStepMarksTheRowsItWrote) {
  const struct {
    const char* name;
    RecipeStep step;
    std::vector<Field> measured;
  } cases[] = {
      {"additive finder", stepOf(RecipeAction::Find, true),
       fieldsOf({kAdditivePanel.white, kAdditivePanel.black})},
      {"multiplicative finder", stepOf(RecipeAction::Find, false),
       fieldsOf({kMultiplicativePanel.white, kMultiplicativePanel.black})},
      {"area mean as white", stepOf(RecipeAction::Pick, true), fieldsOf({kAdditivePanel.white})},
      {"area mean as black", stepOf(RecipeAction::Pick, false, AreaUse::BlackMean),
       fieldsOf({kMultiplicativePanel.black})},
      {"area extremes", stepOf(RecipeAction::Pick, false, AreaUse::Extremes),
       fieldsOf({kMultiplicativePanel.white, kMultiplicativePanel.black})},
      {"press", stepOf(RecipeAction::Press, true), {}},
      {"restore", stepOf(RecipeAction::Restore, true), {}},
  };
  for (const auto& c : cases) {
    TypedFields typed;
    typed.measuredBy(c.step);
    EXPECT_EQ(measuredFields(typed), c.measured) << c.name;
  }
}

TEST(TypedFields, APressRecordsTheRowsTypedSinceTheyWereFound) {
  PlainTextFields fields;
  TypedFields typed;
  // After a load every row a press reads is typed, the curve's rows only
  // for the measured curves.
  const auto rowsOf = [&](CurveKind curve) {
    std::vector<RecipeRow> rows;
    for (const TypedRow& row : typed.rowsOfPress(kAdditivePanel, curve, fields))
      rows.push_back(row.row);
    return rows;
  };
  EXPECT_EQ(rowsOf(CurveKind::Srgb), (std::vector{RecipeRow::White, RecipeRow::Black}));
  EXPECT_EQ(rowsOf(CurveKind::Measured), (std::vector{RecipeRow::White, RecipeRow::Black,
                                                      RecipeRow::Gamma, RecipeRow::MaxLuminance}));

  // Found, then one field of the white point typed over: the whole white
  // row is typed again, with the texts of all three fields.
  typed.measuredBy(stepOf(RecipeAction::Find, true));
  EXPECT_EQ(typed.rowsOfPress(kAdditivePanel, CurveKind::Srgb, fields), std::vector<TypedRow>{});
  fields.setText(Field::Edit6, "240");
  typed.typed(Field::Edit6);
  EXPECT_EQ(typed.rowsOfPress(kAdditivePanel, CurveKind::Srgb, fields),
            (std::vector<TypedRow>{{RecipeRow::White, {"255", "240", "255"}}}));
  EXPECT_EQ(rowsOf(CurveKind::Measured),
            (std::vector{RecipeRow::White, RecipeRow::Gamma, RecipeRow::MaxLuminance}));
  // The other panel's rows were never found.
  EXPECT_EQ(typed.rowsOfPress(kMultiplicativePanel, CurveKind::Srgb, fields).size(), 2u);

  // Found again: nothing typed.
  typed.measuredBy(stepOf(RecipeAction::Pick, true, AreaUse::WhiteMean));
  EXPECT_EQ(typed.rowsOfPress(kAdditivePanel, CurveKind::Srgb, fields), std::vector<TypedRow>{});
}

}  // namespace
}  // namespace unveil
