// Undo and redo over window states: back and forth through the steps, a new
// action ending the redo steps, and the memory budget dropping the oldest
// step first.

#include "action_history.h"

#include <gtest/gtest.h>

#include "plain_window.h"

namespace unveil {
namespace {

// A state told apart by its first field's text, with a picture of `pixels`
// pixels (3 bytes each).
WindowState stateNamed(const std::string& name, std::int32_t pixels = 1) {
  WindowState state{Picture::directColour(pixels, 1), std::nullopt, {}, {}};
  state.fields[0] = name;
  return state;
}

std::string nameOf(const std::optional<WindowState>& state) {
  return state ? state->fields[0] : "none";
}

TEST(ActionHistory, StepsBackAndForthAndANewActionEndsTheRedoSteps) {
  ActionHistory history(1 << 20);
  history.record(stateNamed("loaded"));
  history.record(stateNamed("pressed"));
  // Now showing "pressed twice".
  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed twice"))), "pressed");
  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed"))), "loaded");
  EXPECT_EQ(nameOf(history.undo(stateNamed("loaded"))), "none");
  EXPECT_EQ(nameOf(history.redo(stateNamed("loaded"))), "pressed");
  EXPECT_EQ(nameOf(history.redo(stateNamed("pressed"))), "pressed twice");
  EXPECT_EQ(nameOf(history.redo(stateNamed("pressed twice"))), "none");

  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed twice"))), "pressed");
  history.record(stateNamed("pressed"));
  EXPECT_EQ(history.redoSteps(), 0u);
  EXPECT_EQ(nameOf(history.undo(stateNamed("found"))), "pressed");
}

TEST(ActionHistory, TheBudgetDropsTheOldestStepsFirst) {
  // Room for three pictures of 100 pixels and their texts.
  ActionHistory history(3 * 300 + 64);
  for (const char* name : {"first", "second", "third", "fourth"})
    history.record(stateNamed(name, 100));
  EXPECT_EQ(history.undoSteps(), 3u);
  EXPECT_EQ(nameOf(history.undo(stateNamed("now", 100))), "fourth");
  EXPECT_EQ(nameOf(history.undo(stateNamed("fourth", 100))), "third");
  // Undoing keeps the current states for redo, within the same budget.
  EXPECT_EQ(history.undoSteps() + history.redoSteps(), 3u);
  EXPECT_EQ(nameOf(history.undo(stateNamed("third", 100))), "second");
  // "first" was dropped to make room.
  EXPECT_EQ(nameOf(history.undo(stateNamed("second", 100))), "none");

  // A step larger than the whole budget is not kept.
  ActionHistory small(100);
  small.record(stateNamed("large", 100));
  EXPECT_EQ(small.undoSteps(), 0u);
}

// The work picture is kept only where it differs, and comes back with the
// displayed one, the fields and the swatches.
TEST(ActionHistory, AStateBringsBackPicturesFieldsAndSwatches) {
  PictureSlots pictures(Picture::directColour(2, 2));
  PlainTextFields fields;
  PlainSwatches swatches;
  const WindowState start = WindowState::of(pictures, fields, swatches);
  EXPECT_FALSE(start.work.has_value());

  Picture work = Picture::directColour(2, 2);
  work.writePixel(1, 1, packColor(9, 8, 7));
  pictures.assign(Slot::Image3, work);
  fields.setText(Field::Edit5, "200");
  swatches.setFillColor(Swatch::Shape2, packColor(1, 2, 3));
  const WindowState changed = WindowState::of(pictures, fields, swatches);
  ASSERT_TRUE(changed.work.has_value());

  start.restore(pictures, fields, swatches);
  EXPECT_EQ(pictures.picture(Slot::Image3), Picture::directColour(2, 2));
  EXPECT_EQ(fields.text(Field::Edit5), PlainTextFields().text(Field::Edit5));
  EXPECT_EQ(swatches.fillColor(Swatch::Shape2), PlainSwatches().fillColor(Swatch::Shape2));
  changed.restore(pictures, fields, swatches);
  EXPECT_EQ(pictures.picture(Slot::Image3), work);
  EXPECT_EQ(pictures.picture(Slot::Image1), Picture::directColour(2, 2));
  EXPECT_EQ(fields.text(Field::Edit5), "200");
  EXPECT_EQ(swatches.fillColor(Swatch::Shape2), packColor(1, 2, 3));
}

}  // namespace
}  // namespace unveil
