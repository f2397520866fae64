/*
 * Runs processFile on real picture files and holds what it reports and writes against the window's
 * behaviour. For the inversion table, one case drives both a WindowByHand and a file run, whose
 * points, texts and pixels must agree. Other tests pin down the points found, clipped or typed,
 * the default texts of the measured curves, grey output and JPEG quality. Failures are checked by
 * their exact text and by the output file not appearing. The memory tests ask memoryNeeded about a
 * PictureInput without running an inversion, except for one that starves a child process of
 * address space.
 */
#include "file_processing.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>
#include <random>

#include "actions.h"
#include "additive_inversion.h"
#include "cli_run.h"
#include "failure_text.h"
#include "file_bytes.h"
#include "format_registry.h"
#include "multiplicative_inversion.h"
#include "number_text.h"
#include "peak_memory.h"
#include "picture_codecs.h"
#include "picture_input.h"
#include "plain_window.h"
#include "png_format.h"
#include "sample_picture.h"
#include "temporary_folder.h"
#include "test_pictures.h"
#include "window_by_hand.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// Each row gives the inversion, its curve, the white and black texts and the number of passes;
// nullopt leaves a point to the finder. The typed texts deliberately vary in form: " 120" has a
// leading space, "$C0" is 192 and "0x0B0" is 176, so the file run must read numbers as the
// window's fields do.
const InversionCase kInversions[] = {
    {"additive sRGB", &kAdditiveInversion, CurveKind::Srgb, std::nullopt, std::nullopt, 1},
    {"additive measured", &kAdditiveInversion, CurveKind::Measured, std::nullopt, std::nullopt, 1},
    {"multiplicative sRGB", &kMultiplicativeInversion, CurveKind::Srgb, std::nullopt, std::nullopt,
     1},
    {"multiplicative measured", &kMultiplicativeInversion, CurveKind::Measured, std::nullopt,
     std::nullopt, 1},
    {"additive measured, typed points, two passes", &kAdditiveInversion, CurveKind::Measured,
     RowTexts{"170", " 120", "$C0"}, RowTexts{"10", "75", "0x0B0"}, 2},
    {"multiplicative sRGB, typed white, three passes", &kMultiplicativeInversion, CurveKind::Srgb,
     RowTexts{"181", "128", "193"}, std::nullopt, 3},
};

// Pixels are compared after decoding, so the test does not depend on how the PNG was compressed.
TEST(FileProcessing, GivesTheWindowsPixelsAndTextsThroughPng) {
  TemporaryFolder folder;
  const Picture sample = samplePicture();
  writeFile(folder / "sample.png", encodePng(sample));
  for (const InversionCase& c : kInversions) {
    const WindowByHand window(sample, c);
    // The same result.png is written over for each case, so its contents must be checked before
    // the next run.
    const FileOutcome outcome =
        processFile({folder / "sample.png", folder / "result.png"}, settingsOf(c));
    expectSamePanel(outcome, window, c);
    EXPECT_TRUE(samePixels(decodePng(contentsOf(folder / "result.png")), window.displayed()))
        << c.name;
  }
}

// Here the output is compared byte for byte: the same pixels through the same encoder give the
// same file, so one differing pixel or another quality would show.
TEST(FileProcessing, LoadsAndSavesJpegExactlyAsTheWindow) {
  TemporaryFolder folder;
  const std::vector<std::uint8_t> input = encodeJpeg(samplePicture());
  writeFile(folder / "sample.jpg", input);
  // JPEG loses detail, so the window has to start from the decoded file. Starting it from
  // samplePicture() would compare inversions of two different pictures.
  const Picture loaded = decodeJpeg(input);
  for (const InversionCase& c : kInversions) {
    const WindowByHand window(loaded, c);
    const FileOutcome outcome =
        processFile({folder / "sample.jpg", folder / "result.jpeg"}, settingsOf(c));
    expectSamePanel(outcome, window, c);
    EXPECT_EQ(contentsOf(folder / "result.jpeg"), encodeJpeg(window.displayed())) << c.name;
  }
}

TEST(FileProcessing, PointsNotGivenAreTheFindersOnes) {
  TemporaryFolder folder;
  writeFile(folder / "sample.png", encodePng(samplePicture()));
  const std::array<std::int32_t, 3> white = {181, 128, 193};
  const std::array<std::int32_t, 3> black = {5, 72, 179};

  // Default settings name no inversion: the run just finds the points, and the task's output path
  // can stay empty.
  Settings find;
  const FileOutcome found = processFile({folder / "sample.png", ""}, find);
  ASSERT_TRUE(found.succeeded) << found.failureText;
  EXPECT_EQ(found.reading.white, white);
  EXPECT_EQ(found.reading.black, black);

  // One point given: the other is still found.
  Settings additive;
  additive.inversion = &kAdditiveInversion;
  // Only white is typed, and its 200s differ from the found 181, 128, 193, so the reading shows
  // which source was used. Black must still be the found one.
  additive.white = RowTexts{"200", "200", "200"};
  const FileOutcome typedWhite = processFile({folder / "sample.png", folder / "out.png"}, additive);
  ASSERT_TRUE(typedWhite.succeeded) << typedWhite.failureText;
  EXPECT_EQ(typedWhite.reading.white, (std::array<std::int32_t, 3>{200, 200, 200}));
  EXPECT_EQ(typedWhite.reading.black, black);
}

// Two stray pixels put the extremes at 255 and 0; leaving out 1 % of the
// 400 pixels at each end gives the points of the rest, for find and for the
// inversions, from PNG and from JPEG.
TEST(FileProcessing, ClipGivesThePointsOfAllButAFewStrayPixels) {
  TemporaryFolder folder;
  Picture picture = Picture::directColour(20, 20);
  for (std::int32_t y = 0; y < 20; ++y) {
    for (std::int32_t x = 0; x < 20; ++x)
      picture.writePixel(x, y, packColor(60 + x * 4, 90 + y * 2, 120 + (x + y) % 30));
  }
  // Each stray is a single pixel, well within the 4 pixels (1 % of 400) left out at each end. Blue
  // is the tightest channel: 149 and 120 occur at ten pixels each, so dropping the stray and three
  // of those still leaves 149 and 120. Red's and green's end values fill a whole column or row,
  // about 20 pixels.
  picture.writePixel(3, 4, packColor(255, 255, 255));
  picture.writePixel(15, 17, packColor(0, 0, 0));
  writeFile(folder / "stray.png", encodePng(picture));
  Settings settings;
  // The share is in millionths: 10'000 is 1 %.
  settings.clip = ClipShare{10'000};
  const FileOutcome found = processFile({folder / "stray.png", ""}, settings);
  ASSERT_TRUE(found.succeeded) << found.failureText;
  EXPECT_EQ(found.reading.white, (std::array<std::int32_t, 3>{136, 128, 149}));
  EXPECT_EQ(found.reading.black, (std::array<std::int32_t, 3>{60, 90, 120}));

  settings.inversion = &kAdditiveInversion;
  const FileOutcome inverted = processFile({folder / "stray.png", folder / "out.jpg"}, settings);
  ASSERT_TRUE(inverted.succeeded) << inverted.failureText;
  EXPECT_EQ(inverted.reading.white, found.reading.white);
  EXPECT_EQ(inverted.reading.black, found.reading.black);
  // Points of 255 and 0 would span the full range, meaning no veil and a transparency of 100 %. A
  // value below 100 shows that the inversion worked from the clipped points.
  EXPECT_LT(inverted.reading.transparency, 100);
}

TEST(FileProcessing, MeasuredCurvesDefaultToTheWindowsInitialTexts) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(40, 30)));
  // Returns the transparency together with the output's bytes, so comparing two runs compares
  // both. Each run gets its own output name.
  const auto run = [&](const std::optional<RowTexts>& gamma,
                       const std::optional<RowTexts>& luminance, const std::string& output) {
    Settings settings;
    settings.inversion = &kMultiplicativeInversion;
    settings.curve = CurveKind::Measured;
    // White is typed so that the runs compared differ in nothing but the gamma and luminance
    // texts.
    settings.white = RowTexts{"200", "180", "150"};
    settings.gamma = gamma;
    settings.maxLuminance = luminance;
    const FileOutcome outcome = processFile({folder / "in.png", folder / output}, settings);
    EXPECT_TRUE(outcome.succeeded) << outcome.failureText;
    return std::make_pair(outcome.reading.transparency, contentsOf(folder / output));
  };
  const RowTexts initialGamma = {initialText(Field::Edit21), initialText(Field::Edit22),
                                 initialText(Field::Edit23)};
  const RowTexts initialLuminance = {initialText(Field::Edit24), initialText(Field::Edit25),
                                     initialText(Field::Edit26)};
  const auto byDefault = run(std::nullopt, std::nullopt, "default.png");
  EXPECT_EQ(byDefault.first, 35);
  // Leaving the options out must equal typing the window's initial texts, both in the transparency
  // and in the file.
  EXPECT_EQ(byDefault, run(initialGamma, initialLuminance, "initial.png"));
  // The options do reach the fields.
  EXPECT_NE(byDefault.second, run(RowTexts{"1.5", "1.5", "1.5"}, std::nullopt, "gamma.png").second);
  // The luminances cancel out of the results; only a zero one shows.
  Settings zeroLuminance;
  // Only green's luminance is zero. The text expected is the one for an invalid operation, as 0 ÷
  // 0 gives, and not the one for dividing a nonzero number by zero.
  zeroLuminance.inversion = &kMultiplicativeInversion;
  zeroLuminance.curve = CurveKind::Measured;
  zeroLuminance.maxLuminance = RowTexts{"61.3", "0", "11.52"};
  EXPECT_EQ(processFile({folder / "in.png", folder / "zero.png"}, zeroLuminance).failureText,
            "不正な浮動小数点数演算命令.");
}

TEST(FileProcessing, GreyPicturesStayGrey) {
  TemporaryFolder folder;
  Picture grey = Picture::greyPalette(16, 4, [] {
    std::vector<PackedColor> palette;
    for (std::int32_t g = 0; g < 256; ++g) palette.push_back(packColor(g, g, g));
    return palette;
  }());
  // Gives 64 different greys from 0 to 243 (x = 15, y = 3: 15 × 16 + 3), so the inversion is tried
  // over nearly the whole range.
  for (std::int32_t x = 0; x < 16; ++x) {
    for (std::int32_t y = 0; y < 4; ++y)
      grey.writePixel(x, y, packColor(x * 16 + y, x * 16 + y, x * 16 + y));
  }
  writeFile(folder / "grey.png", encodePng(grey));
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  settings.curve = CurveKind::Measured;  // the three channels' curves differ
  // Points that differ per channel, like the curves, pull the three results of one grey apart. The
  // output has to bring them back to a single grey to keep its kind.
  settings.white = RowTexts{"230", "220", "200"};
  settings.black = RowTexts{"40", "50", "60"};
  const FileOutcome outcome = processFile({folder / "grey.png", folder / "out.png"}, settings);
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  const Picture result = decodePng(contentsOf(folder / "out.png"));
  EXPECT_EQ(result.kind(), PictureKind::GreyPalette);
  // The kind alone would also be right for an untouched copy of the input, so at least one pixel
  // must have changed.
  bool changed = false;
  for (std::int32_t x = 0; x < 16; ++x) {
    for (std::int32_t y = 0; y < 4; ++y) changed |= result.readPixel(x, y) != grey.readPixel(x, y);
  }
  EXPECT_TRUE(changed);
}

// The texts are compared whole, down to their punctuation: the integer message doubles the quotes
// around the value, while the real number's has single ones.
TEST(FileProcessing, FailuresGiveTheErrorBoxTextAndNoOutput) {
  TemporaryFolder folder;
  writeFile(folder / "in.png", encodePng(gradient(8, 8)));
  writeFile(folder / "in.jpg", encodeJpeg(gradient(8, 8)));
  writeText(folder / "text.jpg", "not a picture");
  Settings badPoint;
  badPoint.inversion = &kAdditiveInversion;
  badPoint.white = RowTexts{"255", "abc", "255"};
  Settings zeroGamma;
  zeroGamma.inversion = &kMultiplicativeInversion;
  zeroGamma.curve = CurveKind::Measured;
  zeroGamma.gamma = RowTexts{"2", "0", "2"};
  zeroGamma.white = RowTexts{"200", "200", "200"};
  // Copied from zeroGamma, so the gamma has to be reset: its "0" would otherwise be a second cause
  // of failure. What remains wrong is "61,3", with a comma for the decimal point.
  Settings badLuminance = zeroGamma;
  badLuminance.gamma.reset();
  badLuminance.maxLuminance = RowTexts{"61,3", "1", "1"};
  Settings plain;
  plain.inversion = &kAdditiveInversion;
  Settings zeroWhite;  // the first pixel's R divisor is 0 ÷ 0
  zeroWhite.inversion = &kMultiplicativeInversion;
  zeroWhite.white = RowTexts{"0", "255", "255"};

  const struct {
    const char* name;
    FileTask task;
    Settings settings;
    std::string text;
  } cases[] = {
      {"integer field",
       {folder / "in.png", folder / "a.png"},
       badPoint,
       "''abc'' は整数ではありません."},
      {"real field",
       {folder / "in.png", folder / "b.png"},
       badLuminance,
       "'61,3' は浮動小数点数ではありません."},
      {"zero gamma", {folder / "in.png", folder / "c.png"}, zeroGamma, "0 による浮動小数点数除算."},
      {"not a picture", {folder / "text.jpg", folder / "d.png"}, plain, "JPEG エラー #53."},
      {"arithmetic in the pixels, JPEG to JPEG",
       {folder / "in.jpg", folder / "f.jpg"},
       zeroWhite,
       "不正な浮動小数点数演算命令."},
      {"missing input",
       {folder / "missing.png", folder / "e.png"},
       plain,
       "ファイル " + (folder / "missing.png") + " は開けません。 No such file or directory "},
  };
  // Each case names an output of its own, so the check that no file exists cannot be confused by
  // another case.
  for (const auto& c : cases) {
    const FileOutcome outcome = processFile(c.task, c.settings);
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_EQ(outcome.failureText, c.text) << c.name;
    EXPECT_FALSE(std::filesystem::exists(c.task.output)) << c.name;
  }

  // The input is good and the output's folder is missing, so the failure comes from creating the
  // file. rfind with position 0 matches at the start only; whatever follows the message's first
  // part is left open.
  const FileOutcome unwritable =
      processFile({folder / "in.png", folder / "no-folder/out.png"}, plain);
  EXPECT_FALSE(unwritable.succeeded);
  EXPECT_EQ(unwritable.failureText.rfind(
                "ファイル \"" + (folder / "no-folder/out.png") + "\" を作成できません。", 0),
            0u)
      << unwritable.failureText;
}

// Leaves this process `spare` bytes of address space beyond what it uses.
void limitAddressSpace(std::size_t spare) {
  // The first number in statm is the process's total size in pages, hence the multiplication by
  // the page size below.
  std::size_t pages = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  ASSERT_NE(statm, nullptr);
  ASSERT_EQ(std::fscanf(statm, "%zu", &pages), 1);
  std::fclose(statm);
  // Sets the soft limit, which is the one enforced, and it stays for the rest of the process. Call
  // this only in a process that is about to end, such as a death test's child.
  const rlimit limit{pages * sysconf(_SC_PAGESIZE) + spare, RLIM_INFINITY};
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
}

// The limit is set inside EXPECT_EXIT, whose statement runs in a child process, so the other tests
// keep their memory.
TEST(FileProcessingDeathTest, RunningOutOfMemoryForAPictureWithinTheLimitSaysSo) {
  if (kUnderAddressSanitizer)
    GTEST_SKIP() << "AddressSanitizer needs more address space than any such limit leaves";
  TemporaryFolder folder;
  // 24 megapixels, 72 MB whole, far below the picture size limit.
  writeFile(folder / "camera.jpg", encodeJpeg(Picture::directColour(6000, 4000)));
  // A white point of 0 fails in the arithmetic, which takes the whole picture.
  Settings settings;
  settings.inversion = &kMultiplicativeInversion;
  settings.white = RowTexts{"0", "255", "255"};
  // 40 MiB is about 42 million bytes, less than the 72 million of the whole picture (6000 × 4000 ×
  // 3). The child's exit code is 0 when processFile fails, as it should here, and 1 when it
  // succeeds; the failure text reaches the parent through stderr, where it is matched as a
  // pattern.
  EXPECT_EXIT(
      {
        limitAddressSpace(std::size_t{40} << 20);
        const FileOutcome outcome =
            processFile({folder / "camera.jpg", folder / "out.png"}, settings);
        std::cerr << outcome.failureText;
        std::exit(outcome.succeeded ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), errorBoxText(outOfMemoryMessage()));
}

// Noise, which no codec shrinks much: the large files pass far beyond
// their first kilobytes.
Picture noise(std::int32_t width, std::int32_t height) {
  // A fixed seed makes the picture, and so the file sizes, the same in each run.
  std::mt19937 random(7);
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    std::uint8_t* row = picture.row(y);
    for (std::size_t byte = 0; byte < static_cast<std::size_t>(width) * 3; ++byte)
      row[byte] = static_cast<std::uint8_t>(random());
  }
  return picture;
}

// What a file's run reserves of the batch's memory is read from its header,
// in every format and wherever the format keeps its header (a TIFF written
// by libtiff, ours among them, has its directory after the pixels): at least
// the bands of rows in flight, which grow with the picture's width.
TEST(FileProcessing, MemoryNeededIsEveryFormatsBandsOfRows) {
  // Four bands of 64 rows in flight, 3 bytes a pixel.
  constexpr std::uint64_t kBandBytesPerColumn = 3 * 64 * 4;
  // Room for what a codec needs besides the rows. At 16 columns the bands take 12,288 bytes and
  // this allowance is nearly the whole upper bound; at 6000 they take 4,608,000, and the bound is
  // about 17.6 million.
  constexpr std::uint64_t kCodecAllowance = 8 << 20;
  TemporaryFolder folder;
  for (const PictureFormat* format : pictureFormats()) {
    // The narrow picture catches an estimate that is too large at its base, the wide one an
    // estimate that does not grow with the width.
    for (const std::int32_t width : {16, 6000}) {
      const Picture picture = noise(width, 100);
      const std::string path = folder / ("picture" + std::string(format->extensions()[0]));
      writeFile(path, format->encode(picture));
      const PictureInput input(path);
      const std::uint64_t bands = kBandBytesPerColumn * static_cast<std::uint64_t>(width);
      const std::uint64_t needed = memoryNeeded(input, Settings{});
      EXPECT_GE(needed, bands) << format->name() << ", " << width << " wide";
      EXPECT_LE(needed, 2 * bands + kCodecAllowance) << format->name() << ", " << width << " wide";
    }
  }
}

// Read at its full depth (--depth 16), a JPEG holds all its coefficients,
// two bytes each (4:2:0: a pixel and a half), and its run reserves them.
TEST(FileProcessing, MemoryNeededAtDepth16HoldsAJpegsCoefficients) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg", encodeJpeg(noise(6000, 100)));
  const PictureInput input(folder / "in.jpg");
  Settings deep;
  deep.depth = 16;
  deep.readDepth = ReadDepth::Full;
  // 100 rows at a coefficient and a half per pixel make 150 per column: 2 × 6000 × 150 = 1,800,000
  // bytes more than the same file needs with default settings.
  EXPECT_GE(memoryNeeded(input, deep), memoryNeeded(input, Settings{}) + 2 * 6000 * 150);
}

// Run from JPEG and from PNG, since the quality must reach the encoder whatever the input's
// format. The first run leaves the quality unset and is the measure for the second.
TEST(FileProcessing, QualityShrinksJpegOutputThatStillDecodes) {
  TemporaryFolder folder;
  const Picture picture = gradient(64, 150);
  writeFile(folder / "in.jpg", encodeJpeg(picture));
  writeFile(folder / "in.png", encodePng(picture));
  for (const std::string input : {"in.jpg", "in.png"}) {
    Settings settings = additiveWithPoints({"200", "190", "180"}, {"10", "20", "30"});
    ASSERT_TRUE(processFile({folder / input, folder / "full.jpg"}, settings).succeeded);
    settings.quality = 40;
    ASSERT_TRUE(processFile({folder / input, folder / "small.jpg"}, settings).succeeded);
    const std::vector<std::uint8_t> full = contentsOf(folder / "full.jpg");
    const std::vector<std::uint8_t> small = contentsOf(folder / "small.jpg");
    // Quality 40 must give less than half the size, a margin too wide for chance differences.
    EXPECT_LT(small.size() * 2, full.size()) << input;
    // At 64 rows a band, 150 rows make two full bands and one of 22, so the height also shows that
    // the last, partial band was written.
    const Picture smallPicture = decodeJpeg(small);
    EXPECT_EQ(smallPicture.width(), 64) << input;
    EXPECT_EQ(smallPicture.height(), 150) << input;
  }
}

}  // namespace
}  // namespace unveil
