// What a recipe does besides its file: the command line that repeats it
// gives the shell the recipe back whatever its texts hold; a press's typed
// 8-bit points land in their panel's fields as the same levels at the
// picture's depth; a pick's area must lie inside the picture.

#include "recipe.h"

#include <gtest/gtest.h>

#include <string>

#include "file_bytes.h"
#include "plain_window.h"
#include "shell_output.h"
#include "temporary_folder.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// What bash prints for `cat <(printf '%s\n' '…')` with the recipe's own
// process substitution.
std::string recipeThroughTheShell(const std::string& commandLine) {
  const std::string prefix = "unveil-cli apply --recipe ";
  const std::string suffix = " INPUT OUTPUT";
  EXPECT_EQ(commandLine.rfind(prefix, 0), 0u) << commandLine;
  EXPECT_EQ(commandLine.substr(commandLine.size() - suffix.size()), suffix) << commandLine;
  TemporaryFolder folder;
  writeText(folder / "show.sh",
            "cat " + commandLine.substr(prefix.size(),
                                        commandLine.size() - prefix.size() - suffix.size()));
  int status = -1;
  const std::string printed = shellOutput("bash " + (folder / "show.sh"), &status);
  EXPECT_EQ(status, 0);
  return printed;
}

TEST(Recipe, ItsCommandLineGivesTheShellTheRecipeBack) {
  RecipeStep press;
  press.action = RecipeAction::Press;
  // Quotes, a backslash, a dollar and a percent sign: none may reach the
  // shell or printf as anything but text.
  press.typed = {{RecipeRow::White, {"it's", "\"2\"", "\\n $HOME %s"}}};
  RecipeStep pick;
  pick.action = RecipeAction::Pick;
  pick.area = {1, 2, 3, 4};
  const Recipe recipe{{pick, press}};
  const std::string printed = recipeThroughTheShell(recipeCommandLine(recipe));
  EXPECT_EQ(printed, recipeJson(recipe) + "\n");
  EXPECT_EQ(recipeJson(parseRecipe(printed)), recipeJson(recipe));
}

TEST(Recipe, TypedPointsLandInTheirPanelAtThePicturesDepth) {
  RecipeStep press;
  press.action = RecipeAction::Press;
  press.typed = {{RecipeRow::White, {"255", "1", "0"}},
                 {RecipeRow::Black, {"12", "abc", "-3"}},
                 {RecipeRow::Gamma, {"2", "2.2", "1"}},
                 {RecipeRow::MaxLuminance, {"80", "90", "100"}}};
  const struct {
    bool additive;
    std::int32_t maximum;
    std::array<std::string, 3> white;
    std::array<std::string, 3> black;
  } cases[] = {
      {true, 255, {"255", "1", "0"}, {"12", "abc", "-3"}},
      {false, 255, {"255", "1", "0"}, {"12", "abc", "-3"}},
      // v × 257; a text that is no integer stays for the press to fail on.
      {true, 65535, {"65535", "257", "0"}, {"3084", "abc", "-771"}},
      {false, 65535, {"65535", "257", "0"}, {"3084", "abc", "-771"}},
  };
  for (const auto& c : cases) {
    press.additive = c.additive;
    const InversionPanel& panel = c.additive ? kAdditivePanel : kMultiplicativePanel;
    const InversionPanel& other = c.additive ? kMultiplicativePanel : kAdditivePanel;
    PlainTextFields fields;
    const PlainTextFields untouched;
    typeRows(press, fields, c.maximum);
    const std::string name = std::string(c.additive ? "additive" : "multiplicative") + " at " +
                             std::to_string(c.maximum);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(fields.text(panel.white[channel]), c.white[channel]) << name;
      EXPECT_EQ(fields.text(panel.black[channel]), c.black[channel]) << name;
      // The curve's rows are no levels: they stay as typed at any depth.
      EXPECT_EQ(fields.text(kCurvePanel.gamma[channel]), press.typed[2].texts[channel]) << name;
      EXPECT_EQ(fields.text(kCurvePanel.maxLuminance[channel]), press.typed[3].texts[channel])
          << name;
      EXPECT_EQ(fields.text(other.white[channel]), untouched.text(other.white[channel])) << name;
      EXPECT_EQ(fields.text(other.black[channel]), untouched.text(other.black[channel])) << name;
    }
  }
}

TEST(Recipe, APicksAreaMustLieInsideThePicture) {
  EXPECT_NO_THROW(requireAreaInside({0, 0, 400, 300}, 400, 300));
  EXPECT_NO_THROW(requireAreaInside({399, 299, 1, 1}, 400, 300));
  const struct {
    PictureArea area;
    const char* says;
  } outside[] = {
      {{10, 10, 500, 5},
       "the recipe's area 10,10,500,5 does not lie inside the picture (400 × 300 "
       "pixels)"},
      {{0, 0, 401, 300}, "the recipe's area 0,0,401,300 does not lie inside"},
      {{399, 299, 2, 1}, "the recipe's area 399,299,2,1 does not lie inside"},
      {{400, 0, 1, 1}, "the recipe's area 400,0,1,1 does not lie inside"},
  };
  for (const auto& c : outside) {
    try {
      requireAreaInside(c.area, 400, 300);
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const RecipeError& error) {
      EXPECT_EQ(std::string(error.what()).rfind(c.says, 0), 0u) << error.what();
    }
  }
}

}  // namespace
}  // namespace unveil
