// The band-by-band road for JPEG files against the window's whole-picture
// presses: the same file bytes and the same panel, for every kind of JPEG
// file; and failures on that road leave no file behind.

#include "file_inversion.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "cli_run.h"
#include "core_share.h"
#include "file_bytes.h"
#include "file_picture.h"
#include "file_processing.h"
#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "temporary_folder.h"
#include "thread_start.h"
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

TEST(FileInversion, SameFileAndPanelAsTheWindow) {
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
    writeFile(folder / "in.jpg", input.jpeg);
    const Picture loaded = decodeJpeg(input.jpeg);
    for (const InversionCase& c : kCases) {
      const WindowByHand window(loaded, c);
      // Without the writing thread, one thread reads and writes in turn.
      for (const bool threadsRefused : {false, true}) {
        SCOPED_TRACE(std::string(input.name) + ", " + c.name +
                     (threadsRefused ? ", no thread can start" : ""));
        std::optional<ThreadStartLimit> limit;
        if (threadsRefused) limit.emplace(0);
        const FileOutcome outcome =
            processFile({folder / "in.jpg", folder / "out.jpg"}, settingsOf(c));
        expectSamePanel(outcome, window, c);
        EXPECT_EQ(contentsOf(folder / "out.jpg"), encodeJpeg(window.displayed()));
      }
    }
  }
}

// A reader that gives every core back after its second band, as a batch's
// other file would on ending, and notes whether the writing thread then
// took one up.
class ReaderFreeingCores final : public PictureReader {
 public:
  ReaderFreeingCores(std::unique_ptr<PictureReader> reader, std::vector<CoreShare::Claim> held)
      : reader_(std::move(reader)), held_(std::move(held)) {}

  std::int32_t width() const override { return reader_->width(); }
  std::int32_t height() const override { return reader_->height(); }
  const BandLayout& layout() const override { return reader_->layout(); }
  const PictureMetadata& metadata() const override { return reader_->metadata(); }
  std::int32_t readRows(std::uint8_t* destination, std::int32_t maximumRows) override {
    ++calls_;
    if (calls_ == 3 && freed_) coreTakenUp_ = !processCores().takeIfFree();
    if (calls_ == 2) freed_ = !held_.empty(), held_.clear();
    return reader_->readRows(destination, maximumRows);
  }

  bool freedCores() const { return freed_; }
  bool coreTakenUp() const { return coreTakenUp_; }

 private:
  std::unique_ptr<PictureReader> reader_;
  std::vector<CoreShare::Claim> held_;
  int calls_ = 0;
  bool freed_ = false;
  bool coreTakenUp_ = false;
};

// Whether the bands are written by this thread, by the writing thread, or
// first by one and then by the other, the file is the same.
TEST(FileInversion, TheWritingThreadTakesOverWhenACoreIsFree) {
  TemporaryFolder folder;
  // Five bands of 64 rows.
  const std::vector<std::uint8_t> jpeg =
      compressFixture(patternFixture(FixtureColour::Rgb, 97, 300));
  writeFile(folder / "in.jpg", jpeg);
  const std::vector<std::uint8_t> expected = encodeJpeg(decodeJpeg(jpeg));
  const ProcessCoresForTests cores(2);
  for (const bool coresTaken : {false, true}) {
    SCOPED_TRACE(coresTaken ? "every core taken until the second band" : "a core free");
    // The core of the file's own thread, as a batch takes it.
    const CoreShare::Claim fileCore = processCores().take();
    std::vector<CoreShare::Claim> held;
    if (coresTaken) held.push_back(processCores().takeIfFree());
    ReaderFreeingCores reader(readerOfFile(jpegFormat(), folder / "in.jpg"), std::move(held));
    writeBands({&jpegFormat(), folder / "out.jpg", withoutPalette(reader.layout()), {}},
               reader.width(), reader.height(), reader.layout(),
               [&](std::uint8_t* rows, std::int32_t maximumRows) {
                 return reader.readRows(rows, maximumRows);
               });
    EXPECT_EQ(contentsOf(folder / "out.jpg"), expected);
    EXPECT_EQ(reader.coreTakenUp(), coresTaken);
  }
}

// Points measured band by band are those of the whole decoded picture, with
// and without pixels left out.
TEST(FileInversion, PointsMeasuredByBandsAreTheWholePicturesPoints) {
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
  writeFile(folder / "large.jpg", encodeJpeg(picture));
  const Picture decoded = decodeJpeg(contentsOf(folder / "large.jpg"));
  for (const std::int64_t perMillion : {0, 10, 20'000}) {
    const PictureInput input(folder / "large.jpg");
    FilePicture file(input);
    const FoundPoints measured = measurePoints(file, PointRule{{perMillion}, std::nullopt});
    const FoundPoints whole = findPoints(decoded, {perMillion});
    EXPECT_EQ(measured.white, whole.white) << perMillion;
    EXPECT_EQ(measured.black, whole.black) << perMillion;
  }
}

TEST(FileInversion, FailuresLeaveNoFileBehind) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg", compressFixture(patternFixture(FixtureColour::Rgb, 20, 10)));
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

// The 16-bit samples of every row a reader gives.
std::vector<std::uint16_t> samples16(PictureReader& reader) {
  std::vector<std::uint16_t> samples(reader.rowBytes() / 2 * std::size_t(reader.height()));
  for (std::int32_t rows = 0; rows < reader.height();)
    rows += reader.readRows(
        reinterpret_cast<std::uint8_t*>(samples.data()) + std::size_t(rows) * reader.rowBytes(),
        reader.height() - rows);
  return samples;
}

// --depth 16 reads a JPEG at its full depth and inverts it at 16 bits:
// typed points are the file's 8-bit values widened, found ones are found
// at 16 bits, and the output holds values between the 8-bit ones. Without
// --depth 16 it stays the 8-bit road.
TEST(FileInversion, AJpegAtDepth16IsInvertedFromItsFullDepth) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg", compressFixture(patternFixture(FixtureColour::Rgb, 97, 150)));
  const std::string in = folder / "in.jpg";
  const std::string out = folder / "out.png";
  const CliRun typed = succeedingRun(
      {"additive", "--depth", "16", "--white", "200,190,180", "--black", "10,20,30", in, out});
  EXPECT_EQ(typed.outcome.reading.bits, 16);
  EXPECT_EQ(typed.outcome.reading.white, (std::array<std::int32_t, 3>{51400, 48830, 46260}));
  EXPECT_EQ(typed.outcome.reading.black, (std::array<std::int32_t, 3>{2570, 5140, 7710}));
  const std::vector<std::uint8_t> png = contentsOf(out);
  const std::unique_ptr<PictureReader> written = pngFormat().openReader(png);
  ASSERT_EQ(written->layout().bits, 16);
  const std::vector<std::uint16_t> deep = samples16(*written);
  EXPECT_TRUE(std::any_of(deep.begin(), deep.end(), [](std::uint16_t v) { return v % 257 != 0; }));

  const CliRun found = succeedingRun({"additive", "--depth", "16", in, out});
  const std::vector<std::uint8_t> jpeg = contentsOf(in);
  const std::unique_ptr<PictureReader> full = jpegFormat().openReader(jpeg, ReadDepth::Full);
  const std::vector<std::uint16_t> decoded = samples16(*full);
  for (std::size_t channel = 0; channel < 3; ++channel) {
    std::int32_t darkest = 65535;
    std::int32_t brightest = 0;
    for (std::size_t i = channel; i < decoded.size(); i += 3) {
      darkest = std::min<std::int32_t>(darkest, decoded[i]);
      brightest = std::max<std::int32_t>(brightest, decoded[i]);
    }
    EXPECT_EQ(found.outcome.reading.white[channel], brightest) << channel;
    EXPECT_EQ(found.outcome.reading.black[channel], darkest) << channel;
  }

  // find and apply read it as deep: the same points, a 16-bit result.
  const CliRun findRun = succeedingRun({"find", "--depth", "16", in});
  EXPECT_EQ(findRun.outcome.reading.white, found.outcome.reading.white);
  EXPECT_EQ(findRun.outcome.reading.black, found.outcome.reading.black);
  writeText(
      folder / "find-press.json",
      R"({"unveil_recipe": 1, "steps": [{"action": "find", "panel": "additive", "clip": "0"},)"
      R"({"action": "press", "inversion": "additive", "curve": "srgb",)"
      R"( "decimal_separator": ".", "typed": {}}]})");
  const std::string applied = folder / "applied.png";
  const CliRun applyRun = succeedingRun(
      {"apply", "--depth", "16", "--recipe", folder / "find-press.json", in, applied});
  ASSERT_EQ(applyRun.outcome.presses.size(), 1u);
  EXPECT_EQ(applyRun.outcome.presses[0].white, found.outcome.reading.white);
  EXPECT_EQ(contentsOf(applied), contentsOf(out));

  const CliRun shallow = succeedingRun(
      {"additive", "--white", "200,190,180", "--black", "10,20,30", in, folder / "shallow.png"});
  EXPECT_EQ(shallow.outcome.reading.bits, 8);
}

// A typed point is of the JPEG's own 8 bits, also when it is read deeper.
TEST(FileInversion, APointTypedPastAJpegs8BitsFailsAtDepth16Too) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg", compressFixture(patternFixture(FixtureColour::Rgb, 16, 16)));
  const CliRun run = runCli({"additive", "--depth", "16", "--white", "300,0,0", "--black", "0,0,0",
                             folder / "in.jpg", folder / "out.png"});
  EXPECT_FALSE(run.outcome.succeeded);
  EXPECT_NE(run.outcome.failureText.find("300 is above 255, the largest value at its 8 bits per "
                                         "channel"),
            std::string::npos)
      << run.outcome.failureText;
}

// A lossless input reads the same at either depth: --depth 16 changes
// nothing of its road.
TEST(FileInversion, ALosslessInputAtDepth16IsAsBefore) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradientPicture(40, 30)));
  Settings settings = additiveWithPoints({"200", "190", "180"}, {"10", "20", "30"});
  settings.depth = 16;
  ASSERT_TRUE(processFile({folder / "in.png", folder / "stored.png"}, settings).succeeded);
  settings.readDepth = ReadDepth::Full;
  ASSERT_TRUE(processFile({folder / "in.png", folder / "full.png"}, settings).succeeded);
  EXPECT_EQ(contentsOf(folder / "full.png"), contentsOf(folder / "stored.png"));
}

}  // namespace
}  // namespace unveil
