// unveil-cli's reference areas, --white-area and --black-area: their values
// parsed or refused, the points they give (each channel's mean over the
// area, rounded, halves upward) at 8 and 16 bits across band edges, the
// inversions they drive, the other point found or typed beside them, and an
// area outside a picture failing that file alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "command_line.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "run_plan.h"
#include "sample_files.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;
using Point = std::array<std::int32_t, 3>;

std::vector<std::string> split(const std::string& line) {
  std::istringstream words(line);
  std::vector<std::string> arguments;
  for (std::string word; words >> word;) arguments.push_back(word);
  return arguments;
}

std::string listed(const Point& point) {
  return std::to_string(point[0]) + "," + std::to_string(point[1]) + "," + std::to_string(point[2]);
}

TEST(ReferenceArea, BadAreasAndAreasBesideTypedPointsAreUsageErrorsNamingTheOption) {
  const struct {
    const char* line;
    const char* option;
    const char* alsoMentions;
  } cases[] = {
      {"find --white-area 1,2,3 a.png", "--white-area", "'1,2,3'"},
      {"find --white-area 1,2,3,4,5 a.png", "--white-area", "'1,2,3,4,5'"},
      {"find --black-area 1,,3,4 a.png", "--black-area", "'1,,3,4'"},
      {"find --black-area 1,2,3,4, a.png", "--black-area", "'1,2,3,4,'"},
      {"find --white-area a,2,3,4 a.png", "--white-area", "'a,2,3,4'"},
      {"find --white-area 0x1,2,3,4 a.png", "--white-area", "'0x1,2,3,4'"},
      {"find --white-area 1.5,2,3,4 a.png", "--white-area", "'1.5,2,3,4'"},
      {"find --white-area +1,2,3,4 a.png", "--white-area", "'+1,2,3,4'"},
      {"find --white-area -1,2,3,4 a.png", "--white-area", "'-1,2,3,4'"},
      {"find --black-area 1,-2,3,4 a.png", "--black-area", "'1,-2,3,4'"},
      {"find --black-area 0,0,5,99999999999 a.png", "--black-area", "'0,0,5,99999999999'"},
      {"find --white-area 10,10,0,5 a.png", "--white-area", "holds no pixel"},
      {"additive --black-area 10,10,5,0 a.png b.png", "--black-area", "holds no pixel"},
      {"additive --white 1,2,3 --white-area 0,0,5,5 a.png b.png", "--white-area", "--white "},
      {"multiplicative --black-area 0,0,5,5 --black 1,2,3 a.png b.png", "--black-area", "--black "},
  };
  for (const auto& c : cases) {
    try {
      parseCommandLine(split(c.line), 1);
      ADD_FAILURE() << "'" << c.line << "' was accepted";
    } catch (const UsageError& error) {
      const std::string message = error.what();
      EXPECT_TRUE(message.starts_with(c.option) &&
                  message.find(c.alsoMentions) != std::string::npos)
          << "'" << c.line << "': " << message;
    }
  }
  // Column, row, width, height, in that order; leading zeros are digits too.
  const Settings settings =
      parseCommandLine(split("find --white-area 1,2,3,4 --black-area 05,0,1,1 a.png"), 1)
          .plan.settings;
  EXPECT_EQ(settings.whiteArea, (PictureArea{1, 2, 3, 4}));
  EXPECT_EQ(settings.blackArea, (PictureArea{5, 0, 1, 1}));
}

// A noisy mid-grey picture, 48 × 150, with a noisy white card and a noisy
// black card, each framed by a one-pixel ring far from its own values (so
// that an area one row or column off shows in its mean) and each crossing
// the edge between two bands of rows. One channel of each card alternates
// between two neighbouring values, so its mean lies exactly halfway. The
// picture's darkest pixel is in its last row, below both cards.
constexpr PictureArea kWhiteCard{5, 40, 12, 40};
constexpr PictureArea kBlackCard{28, 100, 10, 35};
static_assert(kWhiteCard.y < kBandRows && kWhiteCard.y + kWhiteCard.height > kBandRows);
static_assert(kBlackCard.y < 2 * kBandRows && kBlackCard.y + kBlackCard.height > 2 * kBandRows);

bool within(const PictureArea& area, std::int32_t x, std::int32_t y) {
  return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
}

bool onRing(const PictureArea& area, std::int32_t x, std::int32_t y) {
  return within({area.x - 1, area.y - 1, area.width + 2, area.height + 2}, x, y) &&
         !within(area, x, y);
}

Samples cardScene(int bits) {
  const std::int32_t top = bits == 16 ? 65535 : 255;
  const auto share = [&](double fraction) { return static_cast<std::int32_t>(fraction * top); };
  std::mt19937 random(bits);
  const auto noisy = [&](double fraction) {
    return share(fraction) + static_cast<std::int32_t>(random() % (share(0.04) + 1)) - share(0.02);
  };
  Samples scene{48, 150, {3, false, bits, {}}, {}};
  for (std::int32_t y = 0; y < scene.height; ++y) {
    for (std::int32_t x = 0; x < scene.width; ++x) {
      for (int channel = 0; channel < 3; ++channel) {
        std::int32_t value = noisy(0.5);
        if (within(kWhiteCard, x, y)) {
          value = channel == 0 ? share(0.9) + (x + y) % 2 : noisy(0.88 + 0.03 * channel);
        } else if (within(kBlackCard, x, y)) {
          value = channel == 1 ? share(0.08) + (x + y) % 2 : noisy(0.1 - 0.02 * channel);
        } else if (onRing(kWhiteCard, x, y)) {
          value = share(0.3);
        } else if (onRing(kBlackCard, x, y)) {
          value = share(0.7);
        } else if (y == scene.height - 1 && x == scene.width - 1) {
          value = 1 + channel;
        }
        scene.values.push_back(static_cast<std::uint16_t>(value));
      }
    }
  }
  return scene;
}

// Each channel's mean over the area, rounded to the nearest integer,
// halves upward; halfway says whether some channel's mean lay exactly
// halfway.
Point roundedMean(const Samples& samples, const PictureArea& area, bool* halfway = nullptr) {
  Point mean{};
  for (int channel = 0; channel < 3; ++channel) {
    std::int64_t sum = 0;
    for (std::int32_t y = area.y; y < area.y + area.height; ++y) {
      for (std::int32_t x = area.x; x < area.x + area.width; ++x)
        sum += samples.values[(static_cast<std::size_t>(y) * samples.width + x) * 3 + channel];
    }
    const double exact = static_cast<double>(sum) / (area.width * area.height);
    mean[channel] = static_cast<std::int32_t>(std::floor(exact + 0.5));
    if (halfway != nullptr && exact - std::floor(exact) == 0.5) *halfway = true;
  }
  return mean;
}

// The value at that rank (from 0) of each channel's values in ascending
// order, as --clip counts them.
Point valueAtRank(const Samples& samples, std::size_t rank) {
  Point point{};
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::vector<std::uint16_t> values;
    for (std::size_t index = channel; index < samples.values.size(); index += 3)
      values.push_back(samples.values[index]);
    std::sort(values.begin(), values.end());
    point[channel] = values.at(rank);
  }
  return point;
}

std::string areaText(const PictureArea& area) {
  return std::to_string(area.x) + "," + std::to_string(area.y) + "," + std::to_string(area.width) +
         "," + std::to_string(area.height);
}

std::vector<std::string> joined(std::vector<std::string> arguments,
                                const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

// Both inversions' lines run on the input, and must write the same bytes.
void expectSameOutput(const TemporaryFolder& folder, const std::string& input,
                      const std::string& extension, const std::vector<std::string>& options,
                      const std::vector<std::string>& typedOptions, const std::string& name) {
  const std::string byAreas = folder / ("by-areas" + extension);
  const std::string typed = folder / ("typed" + extension);
  const FileOutcome areaOutcome = runCli(joined(options, {input, byAreas})).outcome;
  const FileOutcome typedOutcome = runCli(joined(typedOptions, {input, typed})).outcome;
  ASSERT_TRUE(areaOutcome.succeeded) << name << ": " << areaOutcome.failureText;
  ASSERT_TRUE(typedOutcome.succeeded) << name << ": " << typedOutcome.failureText;
  EXPECT_EQ(areaOutcome.reading.transparency, typedOutcome.reading.transparency) << name;
  EXPECT_EQ(areaOutcome.reading.colour, typedOutcome.reading.colour) << name;
  EXPECT_EQ(contentsOf(byAreas), contentsOf(typed)) << name;
}

TEST(ReferenceArea, AreasGiveTheirRoundedMeansAtEightAndSixteenBits) {
  const struct {
    const char* name;
    const PictureFormat& format;
    const char* extension;
    int bits;
  } cases[] = {
      {"8-bit PNG", pngFormat(), ".png", 8},
      {"16-bit TIFF", tiffFormat(), ".tif", 16},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string input = folder / (std::string("cards") + c.extension);
    const Samples scene = cardScene(c.bits);
    writeSamples(input, c.format, scene);
    bool whiteHalfway = false;
    bool blackHalfway = false;
    const Point white = roundedMean(scene, kWhiteCard, &whiteHalfway);
    const Point black = roundedMean(scene, kBlackCard, &blackHalfway);
    ASSERT_TRUE(whiteHalfway && blackHalfway) << c.name << ": the fixture lost its halves";
    const std::vector<std::string> areas = {"--white-area", areaText(kWhiteCard), "--black-area",
                                            areaText(kBlackCard)};

    const FileOutcome found = runCli(joined({"find"}, joined(areas, {input}))).outcome;
    ASSERT_TRUE(found.succeeded) << c.name << ": " << found.failureText;
    EXPECT_EQ(found.reading.bits, c.bits) << c.name;
    EXPECT_EQ(found.reading.white, white) << c.name;
    EXPECT_EQ(found.reading.black, black) << c.name;

    expectSameOutput(folder, input, c.extension, joined({"additive"}, areas),
                     {"additive", "--white", listed(white), "--black", listed(black)}, c.name);
  }
}

// One area given: the other point is found by the --clip rule over the
// whole picture (also below the area), or typed.
TEST(ReferenceArea, BesideOneAreaTheOtherPointIsFoundOrTyped) {
  TemporaryFolder folder;
  const std::string input = folder / "cards.png";
  const Samples scene = cardScene(8);
  writeSamples(input, pngFormat(), scene);
  const Point whiteMean = roundedMean(scene, kWhiteCard);
  const Point blackMean = roundedMean(scene, kBlackCard);
  const std::size_t pixels = scene.values.size() / 3;
  // --clip 1 leaves out floor(pixels × 1 %) values at each end.
  const Point clippedWhite = valueAtRank(scene, pixels - 1 - pixels / 100);
  const Point darkest = valueAtRank(scene, 0);
  ASSERT_EQ(darkest, (Point{1, 2, 3})) << "the fixture's darkest pixel";

  const struct {
    const char* name;
    std::vector<std::string> options;
    Point white;
    Point black;
  } cases[] = {
      {"white area, black found", {"--white-area", areaText(kWhiteCard)}, whiteMean, darkest},
      {"black area, white found past --clip 1",
       {"--black-area", areaText(kBlackCard), "--clip", "1"},
       clippedWhite,
       blackMean},
  };
  for (const auto& c : cases) {
    const FileOutcome found = runCli(joined(joined({"find"}, c.options), {input})).outcome;
    ASSERT_TRUE(found.succeeded) << c.name << ": " << found.failureText;
    EXPECT_EQ(found.reading.white, c.white) << c.name;
    EXPECT_EQ(found.reading.black, c.black) << c.name;
    expectSameOutput(folder, input, ".png", joined({"additive"}, c.options),
                     {"additive", "--white", listed(c.white), "--black", listed(c.black)}, c.name);
  }
  expectSameOutput(
      folder, input, ".png", {"additive", "--white-area", areaText(kWhiteCard), "--black", "0,0,0"},
      {"additive", "--white", listed(whiteMean), "--black", "0,0,0"}, "white area, black typed");
}

// An area must lie wholly inside each picture: one reaching a pixel past a
// picture's right or bottom edge fails that file, and the other, where it
// fits exactly to the last column or row, is inverted.
TEST(ReferenceArea, AnAreaOutsideAPictureFailsThatFileAndTheOthersRun) {
  const struct {
    const char* option;
    const char* area;
    const char* failing;
    const char* message;
  } cases[] = {
      {"--white-area", "6,10,35,5", "narrow.png",
       "--white-area 6,10,35,5 does not lie inside the picture (40 × 30 pixels)"},
      {"--black-area", "30,11,10,5", "wide.png",
       "--black-area 30,11,10,5 does not lie inside the picture (60 × 15 pixels)"},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    writeFile(folder / "narrow.png", encodePng(gradient(40, 30)));
    writeFile(folder / "wide.png", encodePng(gradient(60, 15)));
    const Plan plan = parseCommandLine({"additive", c.option, c.area, "--out-dir", folder / "out",
                                        folder / "narrow.png", folder / "wide.png"},
                                       1)
                          .plan;
    std::filesystem::create_directory(folder / "out");
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(runPlan(plan, out, err, false), 1) << c.option;
    EXPECT_EQ(failuresOf(err.str()), "unveil-cli: " + folder / c.failing + ": " + c.message + "\n");
    const std::string succeeding =
        std::string(c.failing) == "narrow.png" ? "wide.png" : "narrow.png";
    const std::string lines = out.str();
    EXPECT_TRUE(lines.starts_with(folder / succeeding + " -> ")) << lines;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 1) << lines;
    EXPECT_TRUE(std::filesystem::exists(folder / ("out/" + succeeding))) << c.option;
    EXPECT_FALSE(std::filesystem::exists(folder / ("out/" + std::string(c.failing)))) << c.option;
  }
}

}  // namespace
}  // namespace unveil
