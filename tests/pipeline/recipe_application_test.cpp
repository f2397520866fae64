// A recipe applied to a file takes the same road as the inversions' options:
// its automatic finder is --clip auto's rule for the file (pixels for a
// lossless file, not a JPEG's block means), and on a 16-bit file it works
// at 16 bits, its typed 8-bit points read as v × 257, giving the file that
// additive and multiplicative give for the same points and finders.

#include "recipe_application.h"

#include <gtest/gtest.h>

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
