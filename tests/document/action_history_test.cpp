// The history as one list: undo and redo over window states, the recipe as
// the steps done that succeeded, a new action ending the redo steps, and the
// memory budget dropping the oldest state first while its step stays.

#include "action_history.h"

#include <gtest/gtest.h>

namespace unveil {
namespace {

// A state told apart by its first field's text, with a picture of `pixels`
// pixels (3 bytes each).
WindowState stateNamed(const std::string& name, std::int32_t pixels = 1) {
  WindowState state;
  state.displayed = HeldPicture(std::make_shared<const Picture>(Picture::directColour(pixels, 1)));
  state.fields[0] = name;
  return state;
}

std::string nameOf(const std::optional<WindowState>& state) {
  return state ? state->fields[0] : "none";
}

// A step told apart by its area's x.
RecipeStep stepNumbered(std::int32_t number) {
  RecipeStep step;
  step.action = RecipeAction::Pick;
  step.area = {number, 0, 1, 1};
  return step;
}

std::vector<std::int32_t> numbersOf(const Recipe& recipe) {
  std::vector<std::int32_t> numbers;
  for (const RecipeStep& step : recipe.steps) numbers.push_back(step.area.x);
  return numbers;
}

using Numbers = std::vector<std::int32_t>;

// Records a step that succeeds.
void recordDone(ActionHistory& history, std::int32_t number, WindowState before) {
  history.record(stepNumbered(number), std::move(before));
  history.succeeded();
}

TEST(ActionHistory, UndoRedoAndTheRecipeMoveAsOneList) {
  ActionHistory history(1 << 20);
  recordDone(history, 1, stateNamed("loaded"));
  recordDone(history, 2, stateNamed("found"));
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 2}));
  // Now showing "pressed".
  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed"))), "found");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
  EXPECT_EQ(nameOf(history.undo(stateNamed("found"))), "loaded");
  EXPECT_EQ(numbersOf(history.recipe()), Numbers{});
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(nameOf(history.undo(stateNamed("loaded"))), "none");

  EXPECT_EQ(nameOf(history.redo(stateNamed("loaded"))), "found");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
  EXPECT_EQ(nameOf(history.redo(stateNamed("found"))), "pressed");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 2}));
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(nameOf(history.redo(stateNamed("pressed"))), "none");

  // A new action after an undo ends the step undone, in the recipe too.
  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed"))), "found");
  recordDone(history, 3, stateNamed("found"));
  EXPECT_EQ(history.redoSteps(), 0u);
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 3}));
  EXPECT_EQ(nameOf(history.undo(stateNamed("restored"))), "found");
  EXPECT_EQ(nameOf(history.redo(stateNamed("found"))), "restored");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 3}));
}

// A failed action is undone and redone like the others and is never in
// the recipe; the action after it is.
TEST(ActionHistory, AFailedActionIsUndoneButNeverInTheRecipe) {
  ActionHistory history(1 << 20);
  recordDone(history, 1, stateNamed("loaded"));
  history.record(stepNumbered(2), stateNamed("found"));
  recordDone(history, 3, stateNamed("half pressed"));
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 3}));
  EXPECT_EQ(nameOf(history.undo(stateNamed("pressed"))), "half pressed");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
  EXPECT_EQ(nameOf(history.undo(stateNamed("half pressed"))), "found");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
  EXPECT_EQ(nameOf(history.redo(stateNamed("found"))), "half pressed");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
  EXPECT_EQ(nameOf(history.redo(stateNamed("half pressed"))), "pressed");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 3}));
}

TEST(ActionHistory, TheBudgetDropsTheOldestStatesFirstAndKeepsTheirSteps) {
  // Room for three pictures of 100 pixels and their texts.
  ActionHistory history(3 * 300 + 64);
  std::int32_t number = 0;
  for (const char* name : {"first", "second", "third", "fourth"})
    recordDone(history, ++number, stateNamed(name, 100));
  EXPECT_EQ(history.undoSteps(), 3u);
  EXPECT_EQ(nameOf(history.undo(stateNamed("now", 100))), "fourth");
  EXPECT_EQ(nameOf(history.undo(stateNamed("fourth", 100))), "third");
  // Undoing keeps the current states for redo, within the same budget.
  EXPECT_EQ(history.undoSteps() + history.redoSteps(), 3u);
  EXPECT_EQ(nameOf(history.undo(stateNamed("third", 100))), "second");
  // "first" was dropped to make room; its step cannot be undone and stays in
  // the recipe.
  EXPECT_FALSE(history.canUndo());
  EXPECT_EQ(nameOf(history.undo(stateNamed("second", 100))), "none");
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));

  // A new action after the undone ones.
  recordDone(history, 5, stateNamed("second", 100));
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1, 5}));
  EXPECT_EQ(history.redoSteps(), 0u);

  // A step larger than the whole budget cannot be undone, and is still in
  // the recipe.
  ActionHistory small(100);
  recordDone(small, 1, stateNamed("large", 100));
  EXPECT_EQ(small.undoSteps(), 0u);
  EXPECT_EQ(numbersOf(small.recipe()), (Numbers{1}));
}

TEST(ActionHistory, ARedoStepGoesWhenTheBudgetHasNoRoomForIt) {
  ActionHistory history(2 * 300 + 64);
  recordDone(history, 1, stateNamed("first", 100));
  recordDone(history, 2, stateNamed("second", 100));
  // The current state, kept for redo, takes more than the whole budget:
  // the oldest state goes first, then the redo step.
  EXPECT_EQ(nameOf(history.undo(stateNamed("now", 300))), "second");
  EXPECT_EQ(history.undoSteps(), 0u);
  EXPECT_EQ(history.redoSteps(), 0u);
  EXPECT_EQ(numbersOf(history.recipe()), (Numbers{1}));
}

TEST(ActionHistory, ClearStartsANewHistory) {
  ActionHistory history(1 << 20);
  recordDone(history, 1, stateNamed("loaded"));
  recordDone(history, 2, stateNamed("found"));
  history.undo(stateNamed("pressed"));
  history.clear();
  EXPECT_FALSE(history.canUndo());
  EXPECT_FALSE(history.canRedo());
  EXPECT_EQ(numbersOf(history.recipe()), Numbers{});
}

}  // namespace
}  // namespace unveil
