// A recipe file: every step survives its own JSON, and a file that cannot
// be replayed is refused with a text that says why.

#include <gtest/gtest.h>

#include <string>

#include "recipe.h"

namespace unveil {
namespace {

TEST(RecipeJson, EveryStepSurvivesItsJson) {
  Recipe recipe;
  RecipeStep find;
  find.action = RecipeAction::Find;
  find.additive = false;
  find.measure = {ClipShare{1'234}, false};
  RecipeStep automatic = find;
  automatic.measure = {ClipShare{}, true};
  RecipeStep pick;
  pick.action = RecipeAction::Pick;
  pick.use = AreaUse::Extremes;
  pick.area = {3, 4, 5, 6};
  RecipeStep press;
  press.action = RecipeAction::Press;
  press.curve = CurveKind::Measured;
  press.decimalSeparator = ",";
  press.typed = {{RecipeRow::Black, {"1", "2,5", "it's"}}, {RecipeRow::Gamma, {"2", "2", "2"}}};
  RecipeStep restore;
  recipe.steps = {find, automatic, pick, press, restore};
  const Recipe again = parseRecipe(recipeJson(recipe));
  ASSERT_EQ(again.steps.size(), recipe.steps.size());
  EXPECT_EQ(recipeJson(again), recipeJson(recipe));
  EXPECT_EQ(again.steps[0].measure.clip.perMillion, 1'234);
  EXPECT_TRUE(again.steps[1].measure.automatic);
  EXPECT_EQ(again.steps[2].area, (PictureArea{3, 4, 5, 6}));
  EXPECT_EQ(again.steps[3].typed, press.typed);
  EXPECT_EQ(again.steps[3].decimalSeparator, ",");
}

TEST(RecipeJson, DamagedRecipesSayWhy) {
  const struct {
    const char* name;
    const char* text;
    const char* says;
  } cases[] = {
      {"not JSON", "{\"unveil_recipe\": 1, \"steps\": [", "not a JSON object"},
      {"no version", "{\"steps\": []}", "its version, is missing"},
      {"another version", "{\"unveil_recipe\": 2, \"steps\": []}",
       "a recipe of version 2; this unveil-cli reads version 1"},
      {"unknown action", R"({"unveil_recipe": 1, "steps": [{"action": "sharpen"}]})",
       "step 1: unknown action \"sharpen\""},
      {"bad clip",
       R"({"unveil_recipe": 1, "steps": [{"action": "find", "panel": "additive", "clip": "50"}]})",
       "step 1: \"clip\" must be"},
      {"empty area",
       R"({"unveil_recipe": 1, "steps": [{"action": "restore"}, {"action": "pick", "panel": "additive", "use": "white", "area": [1, 2, 0, 3]}]})",
       "step 2: \"area\" holds no pixel"},
      {"unknown row",
       R"({"unveil_recipe": 1, "steps": [{"action": "press", "inversion": "additive", "curve": "srgb", "decimal_separator": ".", "typed": {"sepia": ["1", "2", "3"]}}]})",
       "unknown row \"sepia\""},
  };
  for (const auto& c : cases) {
    try {
      parseRecipe(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const RecipeError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace unveil
