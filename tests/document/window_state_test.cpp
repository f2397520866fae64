// A window state: the work picture kept only where it is not the displayed
// one, the slots' pictures shared rather than copied, and
// everything an action may change coming back with it.

#include "window_state.h"

#include <gtest/gtest.h>

#include "plain_window.h"

namespace unveil {
namespace {

TEST(WindowState, BringsBackPicturesFieldsSwatchesAndTypedFields) {
  PictureSlots pictures(Picture::directColour(2, 2));
  PlainTextFields fields;
  PlainSwatches swatches;
  TypedFields typed;
  const WindowState start = WindowState::of(pictures, fields, swatches, typed);
  EXPECT_TRUE(start.work.empty());
  EXPECT_EQ(start.displayed.whole(), pictures.shared(Slot::Image1));

  Picture work = Picture::directColour(2, 2);
  work.writePixel(1, 1, packColor(9, 8, 7));
  pictures.assign(Slot::Image3, work);
  fields.setText(Field::Edit5, "200");
  swatches.setFillColor(Swatch::Shape2, packColor(1, 2, 3));
  RecipeStep find;
  find.action = RecipeAction::Find;
  typed.measuredBy(find);
  const WindowState changed = WindowState::of(pictures, fields, swatches, typed);
  ASSERT_FALSE(changed.work.empty());

  start.restore(pictures, fields, swatches, typed);
  EXPECT_EQ(pictures.picture(Slot::Image3), Picture::directColour(2, 2));
  EXPECT_EQ(fields.text(Field::Edit5), PlainTextFields().text(Field::Edit5));
  EXPECT_EQ(swatches.fillColor(Swatch::Shape2), PlainSwatches().fillColor(Swatch::Shape2));
  EXPECT_EQ(typed, TypedFields());
  changed.restore(pictures, fields, swatches, typed);
  EXPECT_EQ(pictures.picture(Slot::Image3), work);
  EXPECT_EQ(pictures.picture(Slot::Image1), Picture::directColour(2, 2));
  EXPECT_EQ(fields.text(Field::Edit5), "200");
  EXPECT_EQ(swatches.fillColor(Swatch::Shape2), packColor(1, 2, 3));
  EXPECT_TRUE(typed.measured(Field::Edit5));
}

}  // namespace
}  // namespace unveil
