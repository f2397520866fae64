// The band-by-band road for JPEG files against the window's whole-picture
// presses: the same file bytes and the same panel, for every kind of JPEG
// file; and failures on that road leave no file behind.

#include "streaming_inversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli_test_support.h"
#include "file_processing.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "window_by_hand.h"

namespace unveil {
namespace {

using namespace unveil::testing;

const InversionCase kCases[] = {
    {"additive sRGB, points found", &kAdditiveInversion, CurveKind::Srgb, std::nullopt,
     std::nullopt, 1},
    {"multiplicative measured, points found", &kMultiplicativeInversion, CurveKind::Measured,
     std::nullopt, std::nullopt, 1},
    {"additive measured, typed points, two passes", &kAdditiveInversion, CurveKind::Measured,
     RowTexts{"200", "190", "$F0"}, RowTexts{"10", "30", "5"}, 2},
    {"multiplicative sRGB, typed white, three passes", &kMultiplicativeInversion, CurveKind::Srgb,
     RowTexts{"230", "240", "250"}, std::nullopt, 3},
};

TEST(StreamingInversion, SameFileAndPanelAsTheWindow) {
  struct Input {
    const char* name;
    std::vector<std::uint8_t> jpeg;
  };
  // 150 rows: two full bands of 64 and a short one.
  const Input inputs[] = {
      {"colour", compressFixture(patternFixture(FixtureColour::Rgb, 97, 150))},
      {"grey", compressFixture(patternFixture(FixtureColour::Grey, 97, 150))},
      {"CMYK", compressFixture(patternFixture(FixtureColour::Cmyk, 97, 150))},
      {"progressive", compressFixture(patternFixture(FixtureColour::Rgb, 97, 150), true)},
  };
  TemporaryFolder folder;
  for (const Input& input : inputs) {
    writeBytes(folder / "in.jpg", input.jpeg);
    const Picture loaded = decodeJpeg(input.jpeg);
    for (const InversionCase& c : kCases) {
      SCOPED_TRACE(std::string(input.name) + ", " + c.name);
      const WindowByHand window(loaded, c);
      const FileOutcome outcome =
          processFile({folder / "in.jpg", folder / "out.jpg"}, settingsOf(c));
      expectSamePanel(outcome, window, c);
      EXPECT_EQ(bytesOf(folder / "out.jpg"), encodeJpeg(window.displayed()));
    }
  }
}

// Points measured band by band are those of the whole decoded picture, with
// and without pixels left out.
TEST(StreamingInversion, PointsMeasuredByBandsAreTheWholePicturesPoints) {
  TemporaryFolder folder;
  // Channels within 100..149, with lone extremes in single rows at the ends
  // and around the bands' edges, where a lost or doubled row would show.
  Picture picture = Picture::directColour(300, 200);
  for (std::int32_t y = 0; y < 200; ++y) {
    for (std::int32_t x = 0; x < 300; ++x) {
      picture.writePixel(
          x, y,
          packColor(100 + (x * 3 + y * 7) % 50, 100 + (x + y * 3) % 50, 100 + (x * 7 + y) % 50));
    }
  }
  const struct {
    std::int32_t row;
    Channels colour;
  } extremes[] = {{0, {240, 120, 120}},
                  {63, {10, 120, 120}},
                  {64, {120, 250, 120}},
                  {128, {120, 120, 5}},
                  {199, {120, 20, 120}}};
  for (const auto& extreme : extremes) {
    for (std::int32_t x = 100; x < 108; ++x) {
      picture.writePixel(x, extreme.row,
                         packColor(extreme.colour.R, extreme.colour.G, extreme.colour.B));
    }
  }
  writeBytes(folder / "large.jpg", encodeJpeg(picture));
  const Picture decoded = decodeJpeg(bytesOf(folder / "large.jpg"));
  for (const std::int64_t perMillion : {0, 10, 20'000}) {
    const FoundPoints measured =
        measureByBands(*jpegFormat().openReader(folder / "large.jpg"), {perMillion});
    const FoundPoints whole = findPoints(decoded, {perMillion});
    EXPECT_EQ(measured.white, whole.white) << perMillion;
    EXPECT_EQ(measured.black, whole.black) << perMillion;
  }
}

TEST(StreamingInversion, FailuresLeaveNoFileBehind) {
  TemporaryFolder folder;
  writeBytes(folder / "in.jpg", compressFixture(patternFixture(FixtureColour::Rgb, 20, 10)));
  Settings zeroWhite;  // the R divisor is 0 for every pixel value
  zeroWhite.inversion = &kMultiplicativeInversion;
  zeroWhite.white = RowTexts{"0", "255", "255"};
  Settings badField;
  badField.inversion = &kAdditiveInversion;
  badField.black = RowTexts{"0", "x", "0"};
  badField.white = RowTexts{"255", "255", "255"};
  Settings plain;
  plain.inversion = &kAdditiveInversion;
  const struct {
    const char* name;
    FileTask task;
    Settings settings;
  } cases[] = {
      {"presses whose arithmetic fails", {folder / "in.jpg", folder / "a.jpg"}, zeroWhite},
      {"a field that does not parse", {folder / "in.jpg", folder / "b.jpg"}, badField},
      {"missing input", {folder / "missing.jpg", folder / "c.jpg"}, plain},
      {"output folder missing", {folder / "in.jpg", folder / "none/d.jpg"}, plain},
  };
  for (const auto& c : cases) {
    const FileOutcome outcome = processFile(c.task, c.settings);
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_FALSE(outcome.failureText.empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.task.output)) << c.name;
  }
  // Only the input is left: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
      << "files left";
}

}  // namespace
}  // namespace unveil
