// The window's document over plain fields and swatches: undo, redo and the
// recipe moving as one list through real finders, presses, picks and
// restores; a failed action undone yet never in the recipe; and the rows a
// press records as typed.

#include "window_document.h"

#include <gtest/gtest.h>

#include "additive_inversion.h"
#include "extended.h"
#include "failure.h"
#include "plain_window.h"

namespace unveil {
namespace {

Picture gradient(std::int32_t width, std::int32_t height, int shift) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < width; ++x)
      picture.writePixel(x, y,
                         packColor((40 + 10 * x + shift) % 256, (30 + 20 * y) % 256, 90 + shift));
  return picture;
}

// Everything an action may change, as the window shows it.
struct Shown {
  Picture displayed;
  Picture work;
  std::vector<std::string> fields;
  PackedColor shape1 = 0;
  PackedColor shape2 = 0;
  bool operator==(const Shown&) const = default;
};

struct WindowDocumentTest : ::testing::Test {
  Shown shown() const {
    Shown now{document.pictures().picture(Slot::Image1),
              document.pictures().picture(Slot::Image3),
              {},
              swatches.fillColor(Swatch::Shape1),
              swatches.fillColor(Swatch::Shape2)};
    for (int number = 1; number <= kFieldCount; ++number)
      now.fields.push_back(fields.text(static_cast<Field>(number)));
    return now;
  }
  std::vector<RecipeAction> recipeActions() const {
    std::vector<RecipeAction> actions;
    for (const RecipeStep& step : document.recipe().steps) actions.push_back(step.action);
    return actions;
  }
  // The user types a text into a field.
  void type(Field field, const std::string& text) {
    fields.setText(field, text);
    document.typed(field);
  }
  void run(RecipeAction action, bool additive = true) {
    RecipeStep step;
    step.action = action;
    step.additive = additive;
    step.area = {1, 1, 3, 2};
    document.run(step, ".");
  }
  // Runs the action and returns the message of the failure it ends with.
  template <typename Action>
  std::string failureOf(Action action) {
    try {
      action();
    } catch (const std::exception& failure) {
      establishNumericEnvironment();
      return failure.what();
    }
    return "";
  }

  PlainTextFields fields;
  PlainSwatches swatches;
  WindowDocument document{gradient(8, 6, 0), fields, swatches, 1 << 20};
};

using Actions = std::vector<RecipeAction>;

TEST_F(WindowDocumentTest, UndoRedoAndTheRecipeAreOneList) {
  std::vector<Shown> states{shown()};
  run(RecipeAction::Find);
  states.push_back(shown());
  document.press(kAdditiveInversion, CurveKind::Srgb, ".");
  states.push_back(shown());
  run(RecipeAction::Pick, false);
  states.push_back(shown());
  run(RecipeAction::Restore);
  states.push_back(shown());
  for (std::size_t index = 1; index < states.size(); ++index)
    ASSERT_NE(states[index], states[index - 1]) << index;
  const Actions all{RecipeAction::Find, RecipeAction::Press, RecipeAction::Pick,
                    RecipeAction::Restore};
  EXPECT_EQ(recipeActions(), all);

  for (std::size_t index = states.size() - 1; index-- > 0;) {
    EXPECT_TRUE(document.undo());
    EXPECT_EQ(shown(), states[index]) << index;
    EXPECT_EQ(recipeActions(), Actions(all.begin(), all.begin() + static_cast<long>(index)));
  }
  EXPECT_FALSE(document.undo());
  EXPECT_EQ(shown(), states[0]);
  for (std::size_t index = 1; index < states.size(); ++index) {
    EXPECT_TRUE(document.redo());
    EXPECT_EQ(shown(), states[index]) << index;
    EXPECT_EQ(recipeActions(), Actions(all.begin(), all.begin() + static_cast<long>(index)));
  }
  EXPECT_FALSE(document.redo());

  // A new action after two undos: the two undone steps are gone from the
  // redo steps and from the recipe.
  document.undo();
  document.undo();
  run(RecipeAction::Find, false);
  EXPECT_FALSE(document.canRedo());
  EXPECT_EQ(recipeActions(),
            (Actions{RecipeAction::Find, RecipeAction::Press, RecipeAction::Find}));
  EXPECT_TRUE(document.undo());
  EXPECT_EQ(shown(), states[2]);
}

// A press that fails after showing its transparency: what it wrote stays, it
// is undone back to the state before it and redone to what it wrote, and it
// is never in the recipe; the press that follows it is.
TEST_F(WindowDocumentTest, AFailedStepIsUndoneLikeTheOthersAndNeverInTheRecipe) {
  run(RecipeAction::Find);
  const Shown found = shown();
  type(kCurvePanel.gamma[0], "0");
  const Shown typed = shown();
  EXPECT_EQ(failureOf([&] { document.press(kAdditiveInversion, CurveKind::Measured, "."); }),
            "0 による浮動小数点数除算");
  const Shown failed = shown();
  EXPECT_NE(fields.text(kAdditivePanel.transparency), initialText(kAdditivePanel.transparency));
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});

  EXPECT_TRUE(document.undo());
  EXPECT_EQ(shown(), typed);
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});
  EXPECT_TRUE(document.redo());
  EXPECT_EQ(shown(), failed);
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});

  type(kCurvePanel.gamma[0], "2.2");
  EXPECT_EQ(failureOf([&] { document.press(kAdditiveInversion, CurveKind::Measured, "."); }), "");
  EXPECT_EQ(recipeActions(), (Actions{RecipeAction::Find, RecipeAction::Press}));
  // Back over the press and the failed one: the found points again.
  document.undo();
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});
  document.undo();
  EXPECT_EQ(shown(), typed);
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});
  EXPECT_NE(shown(), found);

  // A pick that fails (its area outside the picture) is not in the recipe,
  // and the points it did not write stay typed.
  RecipeStep outside;
  outside.action = RecipeAction::Pick;
  outside.additive = false;
  outside.area = {6, 0, 4, 4};
  EXPECT_NE(failureOf([&] { document.run(outside, "."); }), "");
  EXPECT_EQ(recipeActions(), Actions{RecipeAction::Find});
  EXPECT_FALSE(document.typedFields().measured(kMultiplicativePanel.white[0]));
  EXPECT_TRUE(document.canUndo());
}

// Typed, then found, then typed again: a press records only the rows typed
// since the last finder, with the texts it read; undo brings back which
// fields were typed along with their texts.
TEST_F(WindowDocumentTest, APressRecordsOnlyTheRowsTyped) {
  type(kAdditivePanel.white[1], "250");
  run(RecipeAction::Find);
  type(kAdditivePanel.black[0], "3");
  const std::string foundG = fields.text(kAdditivePanel.black[1]);
  const std::string foundB = fields.text(kAdditivePanel.black[2]);
  document.press(kAdditiveInversion, CurveKind::Srgb, ",");
  ASSERT_EQ(document.recipe().steps.size(), 2u);
  const RecipeStep press = document.recipe().steps[1];
  EXPECT_EQ(press.typed, (std::vector<TypedRow>{{RecipeRow::Black, {"3", foundG, foundB}}}));
  EXPECT_EQ(press.decimalSeparator, ",");
  EXPECT_TRUE(press.additive);

  // Undone past the finder, the white point typed before it is typed again.
  document.undo();
  document.undo();
  document.press(kAdditiveInversion, CurveKind::Srgb, ".");
  ASSERT_EQ(document.recipe().steps.size(), 1u);
  EXPECT_EQ(document.recipe().steps[0].typed,
            (std::vector<TypedRow>{{RecipeRow::White, {"255", "250", "255"}},
                                   {RecipeRow::Black, {"0", "0", "0"}}}));
}

TEST_F(WindowDocumentTest, ALoadStartsANewHistory) {
  run(RecipeAction::Find);
  document.press(kAdditiveInversion, CurveKind::Srgb, ".");
  document.undo();
  const Picture loaded = gradient(5, 4, 7);
  document.load(loaded);
  for (Slot slot : {Slot::Image1, Slot::Image2, Slot::Image3})
    EXPECT_EQ(document.pictures().picture(slot), loaded);
  EXPECT_FALSE(document.canUndo());
  EXPECT_FALSE(document.canRedo());
  EXPECT_TRUE(document.recipe().steps.empty());
  EXPECT_EQ(document.typedFields(), TypedFields());
}

// The history under a budget that holds four pictures whole: every press
// keeps its step, each picture coming back from the loaded one through
// tables; finders and picks add no picture; and when even the tables do not
// fit, the window is told how many steps went.
struct HistoryMemoryTest : ::testing::Test, HistoryNotice {
  static constexpr std::int32_t kWidth = 64;
  static constexpr std::int32_t kHeight = 48;
  static constexpr std::uint64_t kPictureBytes = kWidth * kHeight * 3;

  void stepsForgotten(std::size_t steps) override { forgotten += steps; }

  // A press whose points move a little each time, so that every press
  // changes the picture.
  void press(int number) {
    for (int channel = 0; channel < 3; ++channel) {
      fields.setText(kAdditivePanel.white[channel], std::to_string(250 - number % 3 - channel));
      fields.setText(kAdditivePanel.black[channel], std::to_string(3 + number % 2 + channel));
    }
    document.press(kAdditiveInversion, CurveKind::Srgb, ".");
  }

  PlainTextFields fields;
  PlainSwatches swatches;
  WindowDocument document{gradient(kWidth, kHeight, 0), fields, swatches, 4 * kPictureBytes};
  std::size_t forgotten = 0;
};

TEST_F(HistoryMemoryTest, TwentyPressesAreAllUndoneBackToTheLoadedPicture) {
  document.setHistoryNotice(this);
  std::vector<Picture> shown{document.pictures().picture(Slot::Image1)};
  for (int number = 0; number < 20; ++number) {
    press(number);
    shown.push_back(document.pictures().picture(Slot::Image1));
    ASSERT_NE(shown.back(), shown[shown.size() - 2]) << number;
  }
  EXPECT_LE(document.history().heldBytes(), 4 * kPictureBytes);
  for (int number = 20; number-- > 0;) {
    ASSERT_TRUE(document.undo()) << number;
    EXPECT_EQ(document.pictures().picture(Slot::Image1), shown[number]) << number;
    EXPECT_EQ(document.pictures().picture(Slot::Image3), shown[number]) << number;
  }
  EXPECT_FALSE(document.canUndo());
  EXPECT_EQ(document.pictures().picture(Slot::Image1), document.pictures().picture(Slot::Image2));
  for (int number = 1; number <= 20; ++number) {
    ASSERT_TRUE(document.redo()) << number;
    EXPECT_EQ(document.pictures().picture(Slot::Image1), shown[number]) << number;
  }
  EXPECT_EQ(forgotten, 0u);
}

// The state before the first pick holds the pressed picture the slots
// show; every later one shares it.
TEST_F(HistoryMemoryTest, FindersAndPicksKeepNoPicture) {
  press(0);
  RecipeStep pick;
  pick.action = RecipeAction::Pick;
  pick.area = {2, 2, 8, 8};
  RecipeStep find;
  find.action = RecipeAction::Find;
  document.run(pick, ".");
  const std::uint64_t afterPick = document.history().heldBytes();
  for (int round = 0; round < 10; ++round) {
    document.run(find, ".");
    document.run(pick, ".");
  }
  // Their fields' texts only.
  EXPECT_LT(document.history().heldBytes() - afterPick, 20u * 400u);
  EXPECT_EQ(document.history().undoSteps(), 22u);
}

TEST_F(HistoryMemoryTest, TheWindowIsToldWhenStepsAreForgotten) {
  WindowDocument tight{gradient(kWidth, kHeight, 0), fields, swatches, 3000};
  tight.setHistoryNotice(this);
  for (int number = 0; number < 20; ++number) {
    for (int channel = 0; channel < 3; ++channel)
      fields.setText(kAdditivePanel.white[channel], std::to_string(250 - number % 3 - channel));
    tight.press(kAdditiveInversion, CurveKind::Srgb, ".");
  }
  const std::size_t kept = tight.history().undoSteps();
  EXPECT_GT(kept, 0u);
  EXPECT_LT(kept, 20u);
  EXPECT_EQ(forgotten, 20u - kept);
  EXPECT_LE(tight.history().heldBytes(), 3000u);
}

}  // namespace
}  // namespace unveil
