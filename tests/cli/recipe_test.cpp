// unveil-cli apply --recipe: a recipe file that cannot be replayed is a
// usage error that says why, before any file is touched; a recipe survives
// its own JSON; an area that lies outside a picture fails that file; what
// the output cannot hold is said.

#include "recipe.h"

#include <gtest/gtest.h>

#include "cli_test_support.h"
#include "command_line.h"
#include "file_processing.h"
#include "metadata_fixtures.h"
#include "picture_codecs.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Each recipe is damaged in one way, and the message must contain the text in says. Steps are
// counted from 1 in messages: in "empty area" the restore step is 1, so the faulty pick is
// reported as step 2.
TEST(Recipe, DamagedRecipesAreUsageErrorsThatSayWhy) {
  struct Case {
    const char* name;
    const char* text;  // null: no such file
    const char* says;
  };
  const Case cases[] = {
      {"missing", nullptr, "--recipe:"},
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
  TemporaryFolder folder;
  for (const Case& c : cases) {
    const std::string path = folder / "recipe.json";
    // All cases share one path, so the previous recipe is removed first; a null text then means a
    // missing file wherever the case stands in the table.
    std::remove(path.c_str());
    if (c.text != nullptr) writeText(path, c.text);
    try {
      parseCommandLine({"apply", "--recipe", path, "in.jpg", "out.jpg"}, 1);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const UsageError& error) {
      // Looks for a fragment only, so the rest of the wording may change without breaking the
      // case.
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.name << ": " << error.what();
    }
  }
  // Without --recipe, apply has nothing to replay and is refused.
  EXPECT_THROW(parseCommandLine({"apply", "in.jpg", "out.jpg"}, 1), UsageError);
  // This recipe is valid, as an empty list of steps is allowed, so the refusal below can only come
  // from giving --clip beside --recipe.
  writeText(folder / "recipe.json", R"({"unveil_recipe": 1, "steps": []})");
  EXPECT_THROW(
      parseCommandLine(
          {"apply", "--recipe", folder / "recipe.json", "--clip", "1", "a.jpg", "b.jpg"}, 1),
      UsageError);
}

TEST(Recipe, EveryStepSurvivesItsJson) {
  Recipe recipe;
  RecipeStep find;
  find.action = RecipeAction::Find;
  find.additive = false;
  // The share is counted in parts per million: 1'234 is 0.1234 %, a value that rounding to whole
  // percents would lose.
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
  // Typed values travel as text, not numbers: "2,5" must keep its comma and "it's" its apostrophe.
  press.typed = {{RecipeRow::Black, {"1", "2,5", "it's"}}, {RecipeRow::Gamma, {"2", "2", "2"}}};
  RecipeStep restore;
  recipe.steps = {find, automatic, pick, press, restore};
  const Recipe again = parseRecipe(recipeJson(recipe));
  // Checked with ASSERT because the steps are indexed below.
  ASSERT_EQ(again.steps.size(), recipe.steps.size());
  // Comparing the two texts covers whatever recipeJson writes, but a field it left out would be
  // missing from both and go unnoticed. The checks below therefore compare some fields with the
  // values set above.
  EXPECT_EQ(recipeJson(again), recipeJson(recipe));
  EXPECT_EQ(again.steps[0].measure.clip.perMillion, 1'234);
  EXPECT_TRUE(again.steps[1].measure.automatic);
  EXPECT_EQ(again.steps[2].area, (PictureArea{3, 4, 5, 6}));
  EXPECT_EQ(again.steps[3].typed, press.typed);
  EXPECT_EQ(again.steps[3].decimalSeparator, ",");
}

TEST(Recipe, AnAreaOutsideThePictureFailsThatFile) {
  TemporaryFolder folder;
  // The picture's columns and rows run from 0 to 7, while an area at 4,4 of 8 × 8 pixels reaches
  // 11, so it starts inside and ends outside.
  writeBytes(folder / "small.png", encodePng(Picture::directColour(8, 8)));
  writeText(
      folder / "recipe.json",
      R"({"unveil_recipe": 1, "steps": [{"action": "pick", "panel": "additive", "use": "white", "area": [4, 4, 8, 8]}]})");
  // Parsing accepts this area, since it does hold pixels; whether it fits is only found out in
  // processFile, against the picture's real size. That is why the failure belongs to the file and
  // is not a usage error.
  const Plan plan = parseCommandLine({"apply", "--recipe", folder / "recipe.json",
                                      folder / "small.png", folder / "out.png"},
                                     1)
                        .plan;
  const FileOutcome outcome = processFile(plan.files.at(0), plan.settings);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_NE(outcome.failureText.find("4,4,8,8 does not lie inside the picture (8 × 8 pixels)"),
            std::string::npos)
      << outcome.failureText;
}

// A profile a PNG cannot hold is dropped from apply's PNG as from the
// presses'; apply's report has no notes, so it says so as a warning.
TEST(Recipe, AProfileThePngCannotHoldIsDroppedWithAWarning) {
  TemporaryFolder folder;
  writeBytes(folder / "in.jpg",
             jpegWithProfile(gradientPicture(16, 16), fixtureProfile(FixtureProfile::Cmyk)));
  // With no steps to replay, the run still converts the JPEG to PNG, which is all that is needed
  // to meet the profile.
  writeText(folder / "recipe.json", R"({"unveil_recipe": 1, "steps": []})");
  const Plan plan =
      parseCommandLine(
          {"apply", "--recipe", folder / "recipe.json", folder / "in.jpg", folder / "out.png"}, 1)
          .plan;
  const FileOutcome outcome = processFile(plan.files.at(0), plan.settings);
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  // The whole text is compared, so a second warning added to this one would fail the test as well.
  EXPECT_EQ(outcome.warning, "colour profile for CMYK pictures dropped for PNG");
}

}  // namespace
}  // namespace unveil
