// --clip auto: a lossless file's points are its pixels' extremes, exactly as
// --clip 0 where no pixel is clipped in every channel; a JPEG's are the
// extremes of its block means, which the compression's ringing beside hard
// edges does not reach; the reports say which. (engine/point_rule_test.cpp
// has the rule's cases.)

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli_run.h"
#include "command_line.h"
#include "file_processing.h"
#include "picture_codecs.h"
#include "report.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The squares on a grey ground.
Picture hardEdges() {
  return squaresOnGround({128, 128, 128});
}

TEST(AutomaticPoints, OnALosslessFileAreThePixelsExtremesAsWithClipZero) {
  // Clipped in two channels, not in every one: the pixel counts.
  TemporaryFolder folder;
  Picture picture = hardEdges();
  picture.writePixel(3, 60, packColor(255, 0, 7));
  writeFile(folder / "edges.png", encodePng(picture));
  writeFile(folder / "edges.tif", tiffFormat().encode(picture));
  for (const char* name : {"edges.png", "edges.tif"}) {
    const CliRun exact =
        succeedingRun({"additive", "--clip", "0", folder / name, folder / "exact.png"});
    const CliRun automatic =
        succeedingRun({"additive", "--clip", "auto", folder / name, folder / "auto.png"});
    EXPECT_EQ(automatic.outcome.reading.white, exact.outcome.reading.white) << name;
    EXPECT_EQ(automatic.outcome.reading.black, exact.outcome.reading.black) << name;
    EXPECT_EQ(contentsOf(folder / "auto.png"), contentsOf(folder / "exact.png")) << name;
    EXPECT_EQ(nlohmann::json::parse(automatic.json())["found_on"], "pixels of unclipped 4x4 blocks")
        << name;
  }
}

TEST(AutomaticPoints, OnAJpegLeaveOutTheRingingBesideHardEdges) {
  TemporaryFolder folder;
  writeFile(folder / "edges.jpg", encodeJpeg(hardEdges(), 92));
  const auto channels = [](Channels c) { return std::array<std::int32_t, 3>{c.R, c.G, c.B}; };

  // The fixture's point: single pixels overshoot both squares.
  const CliRun exact = succeedingRun({"find", folder / "edges.jpg"});
  const PanelReading& pixels = exact.outcome.reading;
  std::int32_t overshoot = 0;
  for (int channel = 0; channel < 3; ++channel) {
    overshoot = std::max({overshoot, pixels.white[channel] - channels(kLightSquare)[channel],
                          channels(kDarkSquare)[channel] - pixels.black[channel]});
  }
  ASSERT_GE(overshoot, 4);

  // The white's 4 × 4 blocks keep a little of the ringing beside the edge;
  // the black's 16 × 16 blocks next to none.
  const CliRun automatic = succeedingRun({"find", "--clip", "auto", folder / "edges.jpg"});
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(automatic.outcome.reading.white[channel], channels(kLightSquare)[channel], 2)
        << channel;
    EXPECT_NEAR(automatic.outcome.reading.black[channel], channels(kDarkSquare)[channel], 1)
        << channel;
  }
  const std::string means = "unclipped 4x4 (white) and 16x16 (black) block means";
  EXPECT_EQ(nlohmann::json::parse(automatic.json())["found_on"], means);
  EXPECT_NE(automatic.readable().find(" found on " + means), std::string::npos)
      << automatic.readable();
}

// Only auto names what the points were found on; given points were found on
// nothing.
TEST(AutomaticPoints, OnlyAutoNamesWhatThePointsWereFoundOn) {
  TemporaryFolder folder;
  writeFile(folder / "edges.jpg", encodeJpeg(hardEdges(), 92));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"find", "--clip", "0.1", folder / "edges.jpg"},
        {"additive", "--clip", "auto", "--white", "230,220,210", "--black", "25,30,35",
         folder / "edges.jpg", folder / "out.jpg"}}) {
    const CliRun run = succeedingRun(arguments);
    EXPECT_FALSE(nlohmann::json::parse(run.json()).contains("found_on")) << arguments[2];
    EXPECT_EQ(run.readable().find("found on"), std::string::npos) << run.readable();
  }
}

}  // namespace
}  // namespace unveil
