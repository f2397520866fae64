// A recipe file: every step survives its own JSON, and a file that cannot
// be replayed is refused with a text that says why.

#include <gtest/gtest.h>

#include <string>

#include "recipe.h"

namespace unveil {
namespace {

// Runs recipes through the parser and the writer, with no picture involved. Steps built in memory
// go out through `recipeJson` and back through `parseRecipe`, while hand-written texts go straight
// into `parseRecipe`, which either returns a recipe or throws a `RecipeError`. The refusals are
// compared with their whole text, so rewording a message means changing its row here too. The last
// two tests hold the edges of what is accepted: the spellings of the version and the number of
// steps.
TEST(RecipeJson, EveryStepSurvivesItsJson) {
  Recipe recipe;
  RecipeStep find;
  find.action = RecipeAction::Find;
  find.additive = false;
  // 1,234 per million is 0.1234 %, so the share comes back equal only if the file keeps all four
  // decimals of the percentage.
  find.measure = {ClipShare{1'234}, false};
  // A copy, so this step keeps the find action and the panel chosen above; only its measure
  // differs.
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
  // Typed values are kept as texts, not numbers: "2,5" must keep its comma and "it's" must pass
  // although it is no number at all.
  press.typed = {{RecipeRow::Black, {"1", "2,5", "it's"}}, {RecipeRow::Gamma, {"2", "2", "2"}}};
  RecipeStep restore;
  recipe.steps = {find, automatic, pick, press, restore};
  const Recipe again = parseRecipe(recipeJson(recipe));
  // Fatal on a mismatch, because the checks below index into the steps.
  ASSERT_EQ(again.steps.size(), recipe.steps.size());
  // Equal texts cover what the writer puts out, but a field it left out would be missing from
  // both. The checks that follow therefore read single fields from the parsed steps.
  EXPECT_EQ(recipeJson(again), recipeJson(recipe));
  EXPECT_EQ(again.steps[0].measure.clip.perMillion, 1'234);
  EXPECT_TRUE(again.steps[1].measure.automatic);
  EXPECT_EQ(again.steps[2].area, (PictureArea{3, 4, 5, 6}));
  EXPECT_EQ(again.steps[3].typed, press.typed);
  EXPECT_EQ(again.steps[3].decimalSeparator, ",");
}

// Each message in one line, in English, saying what is wrong and where; a
// file cut short names the place it ends, as an editor counts it.
TEST(RecipeJson, DamagedRecipesSayWhy) {
  // Two of the version rows hold numbers that a careless conversion would turn into 1:
  // 18446744073709551617 is 2^64 + 1, which wraps to 1 in 64 unsigned bits, and 1.0000000000000001
  // is nearer to 1 than to the next double. Steps are counted from 1 in the messages, so the empty
  // area in the second step is reported as "step 2".
  const struct {
    const char* name;
    // A `std::string` with its own length, since the UTF-16 rows contain zero bytes at which a C
    // string would end.
    std::string text;
    // A file cut short is reported one place past its last character: `{"unveil_recipe": 1` is 19
    // characters long, so it ends at column 20, and a final line break gives column 1 of the next
    // line.
    const char* says;
  } cases[] = {
      {"empty", "", "not a recipe file: it is empty"},
      {"only blanks", " \n\t\r\n", "not a recipe file: it is empty"},
      {"cut short in a list", "{\"unveil_recipe\": 1,\n \"steps\": [",
       "the file ends at line 2, column 12 before its JSON is complete; it may have been cut "
       "short"},
      {"cut short in a text", "{\"unveil_recipe\": 1, \"steps\": [{\"action\": \"rest",
       "the file ends at line 1, column 48 before its JSON is complete; it may have been cut "
       "short"},
      {"cut short after a number", "{\"unveil_recipe\": 1",
       "the file ends at line 1, column 20 before its JSON is complete; it may have been cut "
       "short"},
      {"cut short after a line break", "{\"unveil_recipe\": 1,\n",
       "the file ends at line 2, column 1 before its JSON is complete; it may have been cut short"},
      {"not JSON", "{\"unveil_recipe\": 1,\n  steps: []}",
       "not a recipe file: it is not JSON (at line 2, column 3: syntax error while parsing object "
       "key - invalid literal; expected string literal)"},
      {"JSON but no object", "[1, 2]", "not a recipe file: it is a JSON array, not an object"},
      {"no version", "{\"steps\": []}",
       "not a recipe file: \"unveil_recipe\", its version, is missing"},
      {"another version", "{\"unveil_recipe\": 2, \"steps\": []}",
       "a recipe of version 2; this unveil-cli reads version 1"},
      {"no steps", "{\"unveil_recipe\": 1, \"steps\": []}",
       "it holds no steps (saved before any action), so it would change nothing"},
      {"unknown action", R"({"unveil_recipe": 1, "steps": [{"action": "sharpen"}]})",
       "step 1: unknown action \"sharpen\""},
      {"bad clip",
       R"({"unveil_recipe": 1, "steps": [{"action": "find", "panel": "additive", "clip": "50"}]})",
       "step 1: \"clip\" must be \"auto\" or a percentage from 0 to below 50"},
      {"bad area",
       R"({"unveil_recipe": 1, "steps": [{"action": "pick", "panel": "additive", "use": "white", "area": [1, 2, -3, 4]}]})",
       "step 1: \"area\" must be [x, y, width, height] in whole pixels"},
      {"empty area",
       R"({"unveil_recipe": 1, "steps": [{"action": "restore"}, {"action": "pick", "panel": "additive", "use": "white", "area": [1, 2, 0, 3]}]})",
       "step 2: \"area\" holds no pixel"},
      {"unknown row",
       R"({"unveil_recipe": 1, "steps": [{"action": "press", "inversion": "additive", "curve": "srgb", "decimal_separator": ".", "typed": {"sepia": ["1", "2", "3"]}}]})",
       "step 1: \"typed\" names an unknown row \"sepia\""},
      // What is quoted from the file cannot reach a terminal raw.
      {"action forging lines",
       "{\"unveil_recipe\": 1, \"steps\": [{\"action\": \"\\u001b[31mRED\\u001b[0m\\n\\rforged "
       "line\"}]}",
       "step 1: unknown action \"\\x1b[31mRED\\x1b[0m\\n\\rforged line\""},
      {"version beyond every integer", "{\"unveil_recipe\": 18446744073709551617, \"steps\": []}",
       "a recipe of version 18446744073709551617; this unveil-cli reads version 1"},
      {"version a double rounds to 1", "{\"unveil_recipe\": 1.0000000000000001, \"steps\": []}",
       "a recipe of version 1.0000000000000001; this unveil-cli reads version 1"},
      {"version as a text", "{\"unveil_recipe\": \"1\", \"steps\": []}",
       "not a recipe file: \"unveil_recipe\", its version, must be a number, not \"1\""},
      {"not a number", "{\"unveil_recipe\": NaN}",
       "not a recipe file: it is not JSON (at line 1, column 19: syntax error while parsing value "
       "- invalid literal)"},
      {"number beyond a double", "{\"unveil_recipe\": 1,\n\"x\": 1e400}",
       "not a recipe file: it is not JSON (at line 2, column 10: number overflow parsing '1e400')"},
      {"bytes that are not UTF-8", "{\"unveil_recipe\": 1, \"steps\": [\"\xff\"]}",
       "not a recipe file: it is not JSON (at line 1, column 33: syntax error while parsing value "
       "- invalid string: ill-formed UTF-8 byte)"},
      {"UTF-16", std::string("\xff\xfe{\0\"\0", 6),
       "not a recipe file: it is not UTF-8 text (UTF-16, or binary data)"},
      {"UTF-16 without its mark", std::string("{\0\"\0u\0", 6),
       "not a recipe file: it is not UTF-8 text (UTF-16, or binary data)"},
      {"a key twice", R"({"unveil_recipe": 1, "steps": [{"action": "find", "action": "restore"}]})",
       "not a recipe file: the key \"action\" is given twice in one object"},
      {"the version twice", R"({"unveil_recipe": 1, "unveil_recipe": 1, "steps": []})",
       "not a recipe file: the key \"unveil_recipe\" is given twice in one object"},
  };
  for (const auto& c : cases) {
    try {
      parseRecipe(c.text);
      // Reached only when nothing was thrown. The failure is not fatal, so the remaining rows
      // still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const RecipeError& error) {
      // Made a `std::string` so that the characters are compared; two `const char*` would be
      // compared by address.
      EXPECT_EQ(std::string(error.what()), c.says) << c.name;
    }
  }
}

// A version is a JSON number equal to 1, however it is spelt.
TEST(RecipeJson, VersionOneInAnySpelling) {
  // 10e-1 is 10 × 0.1 and 100e-2 is 100 × 0.01, both exactly 1. Reading an integer would refuse
  // "1.0", and comparing doubles would let in the 1.0000000000000001 refused above, so neither is
  // enough alone.
  for (const char* version : {"1", "1.0", "1e0", "1E+0", "10e-1", "0.1e1", "100e-2", "1.000"}) {
    // One step is included because an empty list is refused whatever the version.
    const Recipe recipe = parseRecipe(std::string("{\"unveil_recipe\": ") + version +
                                      ", \"steps\": [{\"action\": \"restore\"}]}");
    EXPECT_EQ(recipe.steps.size(), 1u) << version;
  }
}

// As --passes is capped: a thousand steps are read, one more is refused.
TEST(RecipeJson, StepsAreCapped) {
  // Builds a valid recipe of the given length, so that the count is the only thing that can be
  // refused.
  const auto withSteps = [](std::size_t count) {
    std::string text = "{\"unveil_recipe\": 1, \"steps\": [";
    for (std::size_t step = 0; step < count; ++step)
      text += std::string(step == 0 ? "" : ",") + "{\"action\": \"restore\"}";
    return text + "]}";
  };
  // The limit itself is still accepted.
  EXPECT_EQ(parseRecipe(withSteps(kMostRecipeSteps)).steps.size(), kMostRecipeSteps);
  try {
    parseRecipe(withSteps(kMostRecipeSteps + 1));
    ADD_FAILURE() << "accepted";
  } catch (const RecipeError& error) {
    // The numbers are written out, so changing `kMostRecipeSteps` from 1000 fails here until the
    // text is changed too.
    EXPECT_STREQ(error.what(), "it holds 1001 steps; a recipe may hold at most 1000");
  }
}

}  // namespace
}  // namespace unveil
