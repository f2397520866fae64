// The band-by-band road against the window's whole-picture road: the same
// file bytes and the same fields, for every kind of JPEG file; and the cases
// where it must leave the work to the whole-picture road.

#include "streaming_inversion.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "cli_test_support.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "jpeg_fixtures.h"
#include "window_by_hand.h"

namespace unveil {
namespace {

using namespace unveil::testing;

const InversionCase kCases[] = {
    {"additive sRGB, points found", Operation::Additive, CurveKind::Srgb, std::nullopt,
     std::nullopt, 1},
    {"multiplicative measured, points found", Operation::Multiplicative, CurveKind::Measured,
     std::nullopt, std::nullopt, 1},
    {"additive measured, typed points, two passes", Operation::Additive, CurveKind::Measured,
     FieldTexts{"200", "190", "$F0"}, FieldTexts{"10", "30", "5"}, 2},
    {"multiplicative sRGB, typed white, three passes", Operation::Multiplicative, CurveKind::Srgb,
     FieldTexts{"230", "240", "250"}, std::nullopt, 3},
};

TEST(StreamingInversion, SameFileAndFieldsAsTheWholePicture) {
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
      const WindowByHand window(loaded, c);
      PlainTextFields fields;
      PlainSwatches swatches;
      ASSERT_TRUE(processJpegByBands({folder / "in.jpg", folder / "out.jpg"}, settingsOf(c), fields,
                                     swatches))
          << input.name << ", " << c.name;
      EXPECT_EQ(bytesOf(folder / "out.jpg"), encodeJpeg(window.displayed()))
          << input.name << ", " << c.name;
      for (int number = 1; number <= 26; ++number) {
        const auto field = static_cast<Field>(number);
        EXPECT_EQ(fields.text(field), window.fields.text(field))
            << input.name << ", " << c.name << ", Edit" << number;
      }
      EXPECT_EQ(swatches.fillColor(Swatch::Shape1), window.swatches.fillColor(Swatch::Shape1))
          << c.name;
      EXPECT_EQ(swatches.fillColor(Swatch::Shape2), window.swatches.fillColor(Swatch::Shape2))
          << c.name;
    }
  }
}

TEST(StreamingInversion, LeavesToTheWholePictureWhatOnlyItCanSay) {
  TemporaryFolder folder;
  writeBytes(folder / "in.jpg", compressFixture(patternFixture(FixtureColour::Rgb, 20, 10)));
  writeBytes(folder / "in.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  Settings zeroWhite;  // the R divisor is 0 for every pixel value
  zeroWhite.operation = Operation::Multiplicative;
  zeroWhite.white = FieldTexts{"0", "255", "255"};
  Settings badField;
  badField.operation = Operation::Additive;
  badField.black = FieldTexts{"0", "x", "0"};
  badField.white = FieldTexts{"255", "255", "255"};
  Settings plain;
  plain.operation = Operation::Additive;
  const struct {
    const char* name;
    FileTask task;
    Settings settings;
  } cases[] = {
      {"presses whose arithmetic fails", {folder / "in.jpg", folder / "a.jpg"}, zeroWhite},
      {"a field that does not parse", {folder / "in.jpg", folder / "b.jpg"}, badField},
      {"PNG content", {folder / "in.png", folder / "c.jpg"}, plain},
      {"PNG output", {folder / "in.jpg", folder / "d.png"}, plain},
      {"missing input", {folder / "missing.jpg", folder / "e.jpg"}, plain},
      {"output folder missing", {folder / "in.jpg", folder / "none/f.jpg"}, plain},
  };
  for (const auto& c : cases) {
    PlainTextFields fields;
    PlainSwatches swatches;
    EXPECT_FALSE(processJpegByBands(c.task, c.settings, fields, swatches)) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.task.output)) << c.name;
  }
  // Only the input and the PNG signature are left: no temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 2)
      << "files left";
}

}  // namespace
}  // namespace unveil
