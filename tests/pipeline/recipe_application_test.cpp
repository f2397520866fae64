// A recipe applied to a file takes the same road as the inversions' options:
// its automatic finder is --clip auto's rule for the file (pixels for a
// lossless file, not a JPEG's block means), and on a 16-bit file it works
// at 16 bits, its typed 8-bit points read as v × 257, giving the file that
// additive and multiplicative give for the same points and finders.

#include "recipe_application.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli_run.h"
#include "command_line.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "sample_files.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The squares on a ground (test_pictures.h) and two clipped specks: the
// pixels' extremes are the specks, the block means' are the squares.
Picture groundWithSpecks() {
  Picture picture = squaresOnGround({128, 120, 110});
  picture.writePixel(3, 60, packColor(250, 251, 252));
  picture.writePixel(60, 3, packColor(4, 5, 6));
  return picture;
}

TEST(RecipeApplication, AnAutomaticFinderOnALosslessFileIsClipAuto) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", pngFormat().encode(groundWithSpecks()));
  writeText(folder / "auto.json", R"({"unveil_recipe": 1, "steps": [)"
                                  R"({"action": "find", "panel": "additive", "clip": "auto"},)"
                                  R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
                                  R"( "decimal_separator": ".", "typed": {}}]})");
  const std::vector<std::uint8_t> applied = outputOf(
      {"apply", "--recipe", folder / "auto.json", folder / "in.png", folder / "applied.png"});
  const std::vector<std::uint8_t> clipAuto =
      outputOf({"additive", "--clip", "auto", folder / "in.png", folder / "auto.png"});
  EXPECT_EQ(applied, clipAuto);
  // The block means would have found the squares, and removed more.
  const std::vector<std::uint8_t> blockMeans =
      outputOf({"additive", "--white", "230,220,210", "--black", "25,30,35", folder / "in.png",
                folder / "means.png"});
  EXPECT_NE(applied, blockMeans);
}

// A 16-bit scene: smooth ramps in each channel, away from the ends.
Samples deepScene() {
  Samples scene{96, 40, {3, false, 16, {}}, {}};
  for (std::int32_t y = 0; y < scene.height; ++y) {
    for (std::int32_t x = 0; x < scene.width; ++x) {
      scene.values.push_back(static_cast<std::uint16_t>(9000 + x * 500 + y * 17));
      scene.values.push_back(static_cast<std::uint16_t>(12000 + y * 900 + x * 13));
      scene.values.push_back(static_cast<std::uint16_t>(15000 + (x + y) * 300));
    }
  }
  return scene;
}

TEST(RecipeApplication, OnASixteenBitFileGivesWhatTheInversionsGiveAtSixteenBits) {
  const struct {
    const char* name;
    // The recipe's steps, as the window records them on an 8-bit JPEG.
    const char* steps;
    std::vector<std::string> inversion;
  } cases[] = {
      {"typed points, as v × 257",
       R"({"action": "press", "inversion": "additive", "curve": "srgb", "decimal_separator": ".",)"
       R"( "typed": {"white": ["230", "220", "$D2"], "black": ["20", "30", "40"]}})",
       {"additive", "--white", "59110,56540,53970", "--black", "5140,7710,10280"}},
      {"a finder leaving 0.1 % out, measured curves",
       R"({"action": "find", "panel": "multiplicative", "clip": "0.1"},)"
       R"({"action": "press", "inversion": "multiplicative", "curve": "measured",)"
       R"( "decimal_separator": ".", "typed": {}})",
       {"multiplicative", "--clip", "0.1", "--curve", "measured"}},
      {"the automatic finder, twice pressed after a restore",
       R"({"action": "find", "panel": "additive", "clip": "auto"},)"
       R"({"action": "press", "inversion": "additive", "curve": "srgb", "decimal_separator": ".",)"
       R"( "typed": {"black": ["0", "0", "0"]}},)"
       R"({"action": "restore"},)"
       R"({"action": "find", "panel": "additive", "clip": "auto"},)"
       R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
       R"( "decimal_separator": ".", "typed": {}})",
       {"additive", "--clip", "auto"}},
  };
  TemporaryFolder folder;
  writeSamples(folder / "in.tif", tiffFormat(), deepScene());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeText(folder / "recipe.json",
              std::string(R"({"unveil_recipe": 1, "steps": [)") + c.steps + "]}");
    const std::vector<std::uint8_t> applied = outputOf(
        {"apply", "--recipe", folder / "recipe.json", folder / "in.tif", folder / "applied.tif"});
    std::vector<std::string> arguments = c.inversion;
    arguments.insert(arguments.end(), {folder / "in.tif", folder / "inverted.tif"});
    EXPECT_EQ(applied, outputOf(arguments));
    const Samples result = readSamples(folder / "applied.tif", tiffFormat());
    EXPECT_EQ(result.layout.bits, 16);
    EXPECT_NE(result.values, deepScene().values);
  }
}

// A 16-bit picture with alpha through apply --in-place keeps its depth and
// its alpha, as the inversions keep them.
TEST(RecipeApplication, InPlaceKeepsTheDepthAndTheAlpha) {
  TemporaryFolder folder;
  Samples picture{40, 3, {3, true, 16, {}}, {}};
  for (std::int32_t index = 0; index < picture.width * picture.height; ++index) {
    const auto level = static_cast<std::uint16_t>(10000 + index * 397);
    picture.values.insert(picture.values.end(), {level, static_cast<std::uint16_t>(level / 2),
                                                 static_cast<std::uint16_t>(level / 3),
                                                 static_cast<std::uint16_t>(65535 - index * 501)});
  }
  writeSamples(folder / "in.png", pngFormat(), picture);
  writeText(folder / "recipe.json",
            R"({"unveil_recipe": 1, "steps": [)"
            R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
            R"( "decimal_separator": ".", "typed": {"white": ["230", "220", "210"],)"
            R"( "black": ["20", "10", "5"]}}]})");
  succeedingRun({"apply", "--in-place", "--recipe", folder / "recipe.json", folder / "in.png",
                 folder / "in.png"});
  const Samples result = readSamples(folder / "in.png", pngFormat());
  EXPECT_EQ(result.layout.bits, 16);
  ASSERT_TRUE(result.layout.alpha);
  ASSERT_EQ(result.values.size(), picture.values.size());
  for (std::size_t alpha = 3; alpha < picture.values.size(); alpha += 4)
    EXPECT_EQ(result.values[alpha], picture.values[alpha]) << alpha;
  EXPECT_NE(result.values, picture.values);
}

// A photograph without the cards, whose places hold shadows: 27,40,9 where
// the white card was and 31,42,10 where the black one was.
Picture withoutTheCards() {
  Picture picture = Picture::directColour(64, 64);
  for (std::int32_t y = 0; y < 64; ++y) {
    for (std::int32_t x = 0; x < 64; ++x) {
      const bool whiteCard = x >= 8 && x < 24 && y >= 8 && y < 24;
      const bool blackCard = x >= 40 && x < 56 && y >= 32 && y < 48;
      picture.writePixel(x, y,
                         whiteCard   ? packColor(27, 40, 9)
                         : blackCard ? packColor(31, 42, 10)
                                     : packColor(90, 100, 80));
    }
  }
  return picture;
}

// A recipe whose points came from the cards, replayed on a photograph
// without them, still writes its result, and its reports say which
// channels' points do not fit, with each press as an inversion reports it.
TEST(RecipeApplication, ACardsRecipeOnAPhotoWithoutTheCardsSaysSo) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", pngFormat().encode(withoutTheCards()));
  writeText(folder / "cards.json",
            R"({"unveil_recipe": 1, "steps": [)"
            R"({"action": "pick", "panel": "additive", "use": "white", "area": [8, 8, 16, 16]},)"
            R"({"action": "pick", "panel": "additive", "use": "black", "area": [40, 32, 16, 16]},)"
            R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
            R"( "decimal_separator": ".", "typed": {}}]})");
  const CliRun run = succeedingRun(
      {"apply", "--recipe", folder / "cards.json", folder / "in.png", folder / "out.png"});
  const std::string doubt =
      "press 1: the white point 27,40,9 is not above the black point 31,42,10 in R, G and B: "
      "the points do not fit this picture";
  EXPECT_NE(run.outcome.warning.find(doubt), std::string::npos) << run.outcome.warning;
  const nlohmann::json json = nlohmann::json::parse(run.json());
  EXPECT_NE(json["warning"].get<std::string>().find(doubt), std::string::npos);
  ASSERT_EQ(json["presses"].size(), 1U);
  EXPECT_EQ(json["presses"][0]["white"], nlohmann::json({27, 40, 9}));
  EXPECT_EQ(json["presses"][0]["black"], nlohmann::json({31, 42, 10}));
  EXPECT_EQ(json["presses"][0]["op"], "additive");
  EXPECT_NE(run.readable().find("the recipe's 3 steps applied; press 1: transparency "),
            std::string::npos)
      << run.readable();
}

// A press that removes almost nothing is said so by the inversions and by
// apply alike.
TEST(RecipeApplication, APressThatRemovesAlmostNothingIsSaidSo) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", pngFormat().encode(squaresOnGround({128, 120, 110})));
  writeText(folder / "faint.json",
            R"({"unveil_recipe": 1, "steps": [)"
            R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
            R"( "decimal_separator": ".", "typed": {"white": ["255", "255", "255"],)"
            R"( "black": ["50", "50", "50"]}}]})");
  const std::string doubt = "transparency 97 %: the estimate removes almost nothing";
  const CliRun inverted = succeedingRun({"additive", "--white", "255,255,255", "--black",
                                         "50,50,50", folder / "in.png", folder / "a.png"});
  EXPECT_EQ(inverted.outcome.warning, doubt);
  EXPECT_EQ(nlohmann::json::parse(inverted.json())["warning"], doubt);
  const CliRun applied = succeedingRun(
      {"apply", "--recipe", folder / "faint.json", folder / "in.png", folder / "b.png"});
  EXPECT_EQ(applied.outcome.warning, "press 1: " + doubt);
  EXPECT_EQ(nlohmann::json::parse(applied.json())["warning"], "press 1: " + doubt);
}

TEST(RecipeApplication, AnAreaOutsideThePictureFailsThatFile) {
  TemporaryFolder folder;
  writeFile(folder / "small.png", encodePng(Picture::directColour(8, 8)));
  writeText(
      folder / "recipe.json",
      R"({"unveil_recipe": 1, "steps": [{"action": "pick", "panel": "additive", "use": "white", "area": [4, 4, 8, 8]}]})");
  const FileOutcome outcome = runCli({"apply", "--recipe", folder / "recipe.json",
                                      folder / "small.png", folder / "out.png"})
                                  .outcome;
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_NE(outcome.failureText.find("4,4,8,8 does not lie inside the picture (8 × 8 pixels)"),
            std::string::npos)
      << outcome.failureText;
}

// A profile a PNG cannot hold is dropped from apply's PNG as from the
// presses'; apply's report has no notes, so it says so as a warning.
TEST(RecipeApplication, AProfileThePngCannotHoldIsDroppedWithAWarning) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg",
            jpegWithProfile(gradientPicture(16, 16), fixtureProfile(FixtureProfile::Cmyk)));
  writeText(folder / "recipe.json", R"({"unveil_recipe": 1, "steps": [{"action": "restore"}]})");
  const FileOutcome outcome =
      runCli({"apply", "--recipe", folder / "recipe.json", folder / "in.jpg", folder / "out.png"})
          .outcome;
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  EXPECT_EQ(outcome.warning, "colour profile for CMYK pictures dropped for PNG");
}

}  // namespace
}  // namespace unveil
