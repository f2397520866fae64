// unveil-cli on 16-bit pictures, alpha and --depth: a scene recovered at 16
// bits through PNG and TIFF, alpha carried through, grey as the mean of its
// colour results, transparency given by a PNG's tRNS, a TIFF's extra
// sample of unspecified meaning, output depths, the notes of what an output
// cannot keep, and failures found as the pixel loop finds them.

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "command_line.h"
#include "file_bytes.h"
#include "file_io.h"
#include "file_processing.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "report.h"
#include "run_plan.h"
#include "sample_files.h"
#include "temporary_folder.h"
#include "tiff_fixtures.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// 16 bits rounded to 8 (÷ 257, never halfway), or 8 widened to 16 (× 257).
void changeDepth(Samples& samples, int bits) {
  for (std::uint16_t& value : samples.values) {
    value = static_cast<std::uint16_t>(bits == 8 ? (value * 255u + 32767) / 65535 : value * 257);
  }
  samples.layout.bits = bits;
}

// The sRGB curve in double precision, independent of the engine's.
double toLinear(double value) {
  const double x = value / 65535;
  return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}
std::uint16_t toValue(double linear) {
  const double x = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
  return static_cast<std::uint16_t>(std::lround(std::clamp(x, 0.0, 1.0) * 65535));
}

// Two rows of 4096 pixels, smooth ramps from 0 to 65535 in every channel:
// R rising, G falling, B rising as a square; the second row mirrored.
Samples smoothScene() {
  Samples scene{4096, 2, {3, false, 16, {}}, {}};
  for (std::int32_t y = 0; y < 2; ++y) {
    for (std::int32_t column = 0; column < 4096; ++column) {
      const double t = (y == 0 ? column : 4095 - column) / 4095.0;
      scene.values.push_back(static_cast<std::uint16_t>(std::lround(t * 65535)));
      scene.values.push_back(static_cast<std::uint16_t>(std::lround((1 - t) * 65535)));
      scene.values.push_back(static_cast<std::uint16_t>(std::lround(t * t * 65535)));
    }
  }
  return scene;
}

// The forward model in linear light: a veil of transparency T = 40 % and
// colour V laid over the scene (T × S + (1 − T) × V), or a filter passing
// W; and its inverse.
constexpr double kVeil[3] = {0.3, 0.5, 0.2};
constexpr double kFilter[3] = {0.9, 0.7, 0.45};

double forward(double scene, std::size_t channel, bool additive) {
  return additive ? 0.4 * scene + 0.6 * kVeil[channel] : scene * kFilter[channel];
}
double inverse(double observed, std::size_t channel, bool additive) {
  return std::max(0.0,
                  additive ? (observed - 0.6 * kVeil[channel]) / 0.4 : observed / kFilter[channel]);
}

Samples veiled(const Samples& scene, bool additive) {
  Samples observed = scene;
  for (std::size_t index = 0; index < scene.values.size(); ++index) {
    observed.values[index] = toValue(forward(toLinear(scene.values[index]), index % 3, additive));
  }
  return observed;
}

// How far the scene value may lie from the one recovered: half the span
// of scene values that two rounding steps of the observed value cover (its
// own, and the black or white point's, which the estimate subtracts or
// divides by), and two steps for the results' own roundings.
int allowedError(std::uint16_t observed, std::size_t channel, bool additive) {
  const double low = inverse(toLinear(std::max(observed - 1.0, 0.0)), channel, additive);
  const double high = inverse(toLinear(std::min(observed + 1.0, 65535.0)), channel, additive);
  return (toValue(high) - toValue(low) + 1) / 2 + 2;
}

TEST(DeepPictures, RecoverAVeiledOrFilteredSceneAtSixteenBitsWithoutBanding) {
  struct Case {
    const char* name;
    const PictureFormat& format;
    const char* extension;
    bool additive;
    const char* transparency;
  };
  const Case cases[] = {
      {"PNG, additive", pngFormat(), ".png", true, "40"},
      {"TIFF, additive", tiffFormat(), ".tif", true, "40"},
      {"PNG, multiplicative", pngFormat(), ".png", false, "45"},
      {"TIFF, multiplicative", tiffFormat(), ".tif", false, "45"},
  };
  const Samples scene = smoothScene();
  for (const Case& c : cases) {
    TemporaryFolder folder;
    const std::string input = folder / (std::string("in") + c.extension);
    const std::string output = folder / (std::string("out") + c.extension);
    writeSamples(input, c.format, veiled(scene, c.additive));
    const FileOutcome outcome =
        runCli({c.additive ? "additive" : "multiplicative", input, output}).outcome;
    ASSERT_TRUE(outcome.succeeded) << c.name << ": " << outcome.failureText;
    EXPECT_EQ(outcome.reading.bits, 16) << c.name;
    EXPECT_EQ(std::to_string(outcome.reading.transparency), c.transparency) << c.name;

    const Samples recovered = readSamples(output, c.format);
    ASSERT_EQ(recovered.layout, scene.layout) << c.name;
    // The darkest tones are stretched most, through the sRGB curve's
    // steep start: there one step of the veiled picture spans a few tens.
    const Samples observed = veiled(scene, c.additive);
    int largestError = 0;
    std::size_t beyondRounding = 0;
    std::set<std::uint16_t> distinct[3];
    for (std::size_t index = 0; index < scene.values.size(); ++index) {
      const int error = std::abs(recovered.values[index] - scene.values[index]);
      largestError = std::max(largestError, error);
      if (error > allowedError(observed.values[index], index % 3, c.additive)) ++beyondRounding;
      distinct[index % 3].insert(recovered.values[index]);
    }
    EXPECT_EQ(beyondRounding, 0u) << c.name;
    EXPECT_LE(largestError, 64) << c.name;
    for (int channel = 0; channel < 3; ++channel)
      EXPECT_GT(distinct[channel].size(), 3000u) << c.name << ", channel " << channel;
  }
}

// Alpha goes through unchanged; a grey sample becomes the grey nearest the
// mean of the results of (g, g, g), with curves that differ per channel.
TEST(DeepPictures, AlphaIsCarriedAndGreyIsTheMeanOfItsColourResults) {
  TemporaryFolder folder;
  Samples colour{300, 1, {3, false, 16, {}}, {}};
  Samples greyAlpha{300, 1, {1, true, 16, {}}, {}};
  Samples colourAlpha{300, 1, {3, true, 16, {}}, {}};
  for (std::uint16_t x = 0; x < 300; ++x) {
    const auto grey = static_cast<std::uint16_t>(x * 211);
    const auto alpha = static_cast<std::uint16_t>(65535 - x * 97);
    colour.values.insert(colour.values.end(), {grey, grey, grey});
    greyAlpha.values.insert(greyAlpha.values.end(), {grey, alpha});
    colourAlpha.values.insert(colourAlpha.values.end(), {grey, grey, grey, alpha});
  }
  writeSamples(folder / "colour.png", pngFormat(), colour);
  writeSamples(folder / "grey.png", pngFormat(), greyAlpha);
  writeSamples(folder / "colour.tif", tiffFormat(), colourAlpha);
  const std::vector<std::string> options = {"additive",      "--curve",           "measured",
                                            "--white",       "60000,61000,62000", "--black",
                                            "3000,2000,1000"};
  for (const char* name : {"colour.png", "grey.png", "colour.tif"}) {
    std::vector<std::string> arguments = options;
    arguments.push_back(folder / name);
    arguments.push_back(folder / (std::string("out-") + name));
    const FileOutcome outcome = runCli(arguments).outcome;
    ASSERT_TRUE(outcome.succeeded) << name << ": " << outcome.failureText;
  }
  const Samples rgb = readSamples(folder / "out-colour.png", pngFormat());
  const Samples grey = readSamples(folder / "out-grey.png", pngFormat());
  const Samples rgba = readSamples(folder / "out-colour.tif", tiffFormat());
  ASSERT_EQ(grey.layout, greyAlpha.layout);
  ASSERT_EQ(rgba.layout, colourAlpha.layout);
  for (std::size_t x = 0; x < 300; ++x) {
    const std::uint16_t* result = &rgb.values[3 * x];
    EXPECT_EQ(grey.values[2 * x], (result[0] + result[1] + result[2] + 1) / 3) << x;
    EXPECT_EQ(grey.values[2 * x + 1], greyAlpha.values[2 * x + 1]) << "grey's alpha, " << x;
    for (std::size_t channel = 0; channel < 3; ++channel)
      EXPECT_EQ(rgba.values[4 * x + channel], result[channel]) << x;
    EXPECT_EQ(rgba.values[4 * x + 3], colourAlpha.values[4 * x + 3]) << "alpha, " << x;
  }
}

// A palette PNG whose tRNS makes some entries transparent or half so: its
// pixels come out of an inversion as transparent as they went in, in a PNG
// and in a TIFF, the colour inverted as in any picture with alpha.
TEST(DeepPictures, TransparencyGivenByTrnsStaysThroughAnInversion) {
  TemporaryFolder folder;
  // R, G, B, A per entry: opaque, transparent, half transparent.
  const std::vector<std::uint8_t> colourMap = {200, 180, 160, 255, 90, 120,
                                               150, 0,   30,  60,  90, 128};
  std::vector<std::uint8_t> indexes;
  for (std::uint8_t pixel = 0; pixel < 30; ++pixel) indexes.push_back(pixel % 3);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 10;
  image.height = 3;
  image.format = PNG_FORMAT_RGBA_COLORMAP;
  image.colormap_entries = 3;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, indexes.data(), 0, colourMap.data()));
  std::vector<std::uint8_t> file(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, indexes.data(), 0,
                                        colourMap.data()));
  file.resize(size);
  writeFile(folder / "palette.png", file);

  for (const char* output : {"out.png", "out.tif"}) {
    const FileOutcome outcome =
        runCli({"multiplicative", "--curve", "measured", "--white", "230,220,210", "--black",
                "0,0,0", folder / "palette.png", folder / output})
            .outcome;
    ASSERT_TRUE(outcome.succeeded) << output << ": " << outcome.failureText;
  }
  const Samples png = readSamples(folder / "out.png", pngFormat());
  const Samples tiff = readSamples(folder / "out.tif", tiffFormat());
  ASSERT_EQ(png.layout, (BandLayout{3, true, 8, {}}));
  EXPECT_EQ(tiff.layout, png.layout);
  EXPECT_EQ(tiff.values, png.values);
  for (std::size_t pixel = 0; pixel < 30; ++pixel) {
    const std::uint8_t* entry = &colourMap[4 * (pixel % 3)];
    EXPECT_EQ(png.values[4 * pixel + 3], entry[3]) << pixel;
    // The colour inverted: 200 under a white of 230 brightens.
    if (pixel % 3 == 0) {
      EXPECT_GT(png.values[4 * pixel], entry[0]) << pixel;
    }
  }
}

// A TIFF's extra sample of unspecified meaning (ExtraSamples 0) stays
// unspecified in a TIFF result and is carried as alpha into a PNG.
TEST(DeepPictures, AnUnspecifiedExtraSampleStaysUnspecifiedInATiff) {
  TemporaryFolder folder;
  TiffPage page = rampPage(40, 6, {3, true, 16, {}});
  page.extraSample = EXTRASAMPLE_UNSPECIFIED;
  writeTiffPages(folder / "in.tif", {page});
  for (const char* output : {"out.tif", "out.png"}) {
    const FileOutcome outcome =
        runCli({"additive", "--curve", "measured", "--white", "60000,61000,62000", "--black",
                "3000,2000,1000", folder / "in.tif", folder / output})
            .outcome;
    ASSERT_TRUE(outcome.succeeded) << output << ": " << outcome.failureText;
  }
  TIFF* tiff = TIFFOpen((folder / "out.tif").c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint16_t count = 0;
  std::uint16_t* types = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types));
  ASSERT_EQ(count, 1);
  EXPECT_EQ(types[0], EXTRASAMPLE_UNSPECIFIED);
  TIFFClose(tiff);
  const Samples tiffResult = readSamples(folder / "out.tif", tiffFormat());
  const Samples pngResult = readSamples(folder / "out.png", pngFormat());
  EXPECT_EQ(pngResult.layout, (BandLayout{3, true, 16, {}}));
  EXPECT_EQ(tiffResult.values, pngResult.values);
  for (std::size_t pixel = 0; pixel < 40 * 6; ++pixel)
    EXPECT_EQ(pngResult.values[4 * pixel + 3], page.samples[4 * pixel + 3]) << pixel;
}

// --depth 8 rounds the 16-bit result; --depth 16 widens the 8-bit result
// exactly; the input's resolution stays.
TEST(DeepPictures, DepthOptionRoundsOrWidensTheResultAndResolutionStays) {
  TemporaryFolder folder;
  const Samples scene = veiled(smoothScene(), true);
  PictureMetadata metadata;
  metadata.density = PixelDensity{PixelDensity::Unit::Inch, 300, 300};
  writeSamples(folder / "in.tif", tiffFormat(), scene, metadata);
  Samples eightBit = scene;
  changeDepth(eightBit, 8);
  writeSamples(folder / "in.png", pngFormat(), eightBit);

  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"additive", folder / "in.tif", folder / "out16.tif"},
           {"additive", "--depth", "8", folder / "in.tif", folder / "out8.tif"},
           {"additive", folder / "in.png", folder / "out8.png"},
           {"additive", "--depth", "16", folder / "in.png", folder / "out16.png"}}) {
    const FileOutcome outcome = runCli(arguments).outcome;
    ASSERT_TRUE(outcome.succeeded) << arguments.back() << ": " << outcome.failureText;
  }
  const Samples deep = readSamples(folder / "out16.tif", tiffFormat());
  Samples rounded = deep;
  changeDepth(rounded, 8);
  const Samples shallow = readSamples(folder / "out8.tif", tiffFormat());
  EXPECT_EQ(shallow.layout.bits, 8);
  EXPECT_EQ(shallow.values, rounded.values);
  EXPECT_EQ(readerOfFile(tiffFormat(), folder / "out8.tif")->metadata().density, metadata.density);

  Samples widened = readSamples(folder / "out8.png", pngFormat());
  ASSERT_EQ(widened.layout.bits, 8);
  changeDepth(widened, 16);
  const Samples wide = readSamples(folder / "out16.png", pngFormat());
  EXPECT_EQ(wide.layout.bits, 16);
  EXPECT_EQ(wide.values, widened.values);
}

// What an output cannot keep is said in the report; 8-bit reports are as
// they always were.
TEST(DeepPictures, ReportsSayTheDepthAndWhatTheOutputCouldNotKeep) {
  TemporaryFolder folder;
  writeSamples(folder / "in.tif", tiffFormat(),
               Samples{2, 1, {3, true, 16, {}}, {0, 1, 2, 3, 65535, 65534, 65533, 9}});
  const std::string output = folder / "out.jpg";
  const Plan plan = parseCommandLine({"additive", "--json", folder / "in.tif", output}, 1).plan;
  const FileOutcome outcome = processFile(plan.files[0], plan.settings);
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  const std::string readable = readableLine(plan.files[0], plan.settings, outcome);
  EXPECT_NE(
      readable.find(", passes 1, 16 bits); rounded to 8 bits for JPEG; alpha dropped for JPEG"),
      std::string::npos)
      << readable;
  const std::string json = jsonLine(plan.files[0], plan.settings, outcome);
  EXPECT_NE(json.find("\"depth\":16,\"white\":[65535,65534,65533]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"notes\":[\"rounded to 8 bits for JPEG\",\"alpha dropped for JPEG\"]"),
            std::string::npos)
      << json;
}

// find at 16 bits: the extremes, or with --clip the values at the ranks
// left out, over 16-bit values.
TEST(DeepPictures, FindReportsSixteenBitPointsAndClipsByRank) {
  TemporaryFolder folder;
  Samples ramp{1000, 1, {1, false, 16, {}}, {}};
  for (std::uint16_t x = 0; x < 1000; ++x)
    ramp.values.push_back(static_cast<std::uint16_t>(x * 60 + 7));
  writeSamples(folder / "ramp.png", pngFormat(), ramp);
  const FileOutcome extremes = runCli({"find", folder / "ramp.png"}).outcome;
  ASSERT_TRUE(extremes.succeeded) << extremes.failureText;
  EXPECT_EQ(extremes.reading.bits, 16);
  EXPECT_EQ(extremes.reading.white, (std::array<std::int32_t, 3>{59947, 59947, 59947}));
  EXPECT_EQ(extremes.reading.black, (std::array<std::int32_t, 3>{7, 7, 7}));
  // 1 % of 1000 pixels: 10 left out at each end.
  const FileOutcome clipped = runCli({"find", "--clip", "1", folder / "ramp.png"}).outcome;
  ASSERT_TRUE(clipped.succeeded) << clipped.failureText;
  EXPECT_EQ(clipped.reading.white,
            (std::array<std::int32_t, 3>{989 * 60 + 7, 989 * 60 + 7, 989 * 60 + 7}));
  EXPECT_EQ(clipped.reading.black, (std::array<std::int32_t, 3>{607, 607, 607}));
}

// Where a value's arithmetic fails, the failure is that of the first
// failing pixel in column order, and no file is written.
TEST(DeepPictures, AFailingPressFailsAtTheFirstFailingPixelAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::uint16_t> firstPixel;
    const char* message;
  };
  const Case cases[] = {
      {"a value above 0", {5, 5, 5}, "0 による浮動小数点数除算"},
      {"a value of 0", {0, 5, 5}, "不正な浮動小数点数演算命令"},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    Samples samples{2, 1, {3, false, 16, {}}, c.firstPixel};
    samples.values.insert(samples.values.end(), {0, 0, 0});
    writeSamples(folder / "in.png", pngFormat(), samples);
    const FileOutcome outcome = runCli({"multiplicative", "--white", "0,40000,40000",
                                        folder / "in.png", folder / "out.png"})
                                    .outcome;
    EXPECT_FALSE(outcome.succeeded) << c.name;
    EXPECT_NE(outcome.failureText.find(c.message), std::string::npos)
        << c.name << ": " << outcome.failureText;
    EXPECT_FALSE(std::filesystem::exists(folder / "out.png")) << c.name;
  }
}

// A typed point is a sample of the picture it is used on: above 255 it fits
// no 8-bit picture, whose file fails with the option, the value and the
// depth, while the 16-bit file of the same batch is inverted with it; the
// largest value of each depth is accepted.
TEST(DeepPictures, ATypedPointAboveAPicturesDepthFailsThatFileAndTheOthersRun) {
  const struct {
    const char* name;
    std::vector<std::string> points;
    const char* message;  // of the 8-bit file; empty when it succeeds
  } cases[] = {
      {"white above 255",
       {"--white", "300,200,200", "--black", "0,0,0"},
       "--white 300,200,200 does not fit the picture: 300 is above 255, the largest value at its "
       "8 bits per channel."},
      {"black in hexadecimal above 255",
       {"--white", "255,255,255", "--black", "0,$100, 7"},
       "--black 0,$100, 7 does not fit the picture: 256 is above 255, the largest value at its 8 "
       "bits per channel."},
      {"255 fits 8 bits", {"--white", "255,255,255", "--black", "0,0,0"}, ""},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    writeSamples(folder / "shallow.png", pngFormat(),
                 Samples{2, 1, {3, false, 8, {}}, {10, 20, 30, 240, 230, 220}});
    writeSamples(folder / "deep.png", pngFormat(),
                 Samples{2, 1, {3, false, 16, {}}, {100, 200, 300, 60000, 50000, 65535}});
    std::vector<std::string> arguments{"additive", "--out-dir", folder / "out"};
    arguments.insert(arguments.end(), c.points.begin(), c.points.end());
    arguments.insert(arguments.end(), {folder / "shallow.png", folder / "deep.png"});
    std::ostringstream out;
    std::ostringstream err;
    const int status = runPlan(parseCommandLine(arguments, 1).plan, out, err, false);
    const bool fails = c.message[0] != '\0';
    EXPECT_EQ(status, fails ? 1 : 0) << c.name;
    EXPECT_EQ(failuresOf(err.str()),
              fails ? "unveil-cli: " + folder / "shallow.png" + ": " + c.message + "\n" : "")
        << c.name;
    EXPECT_EQ(std::filesystem::exists(folder / "out/shallow.png"), !fails) << c.name;
    EXPECT_TRUE(std::filesystem::exists(folder / "out/deep.png")) << c.name;
  }
  // At 16 bits the largest sample is 65535.
  TemporaryFolder folder;
  writeSamples(folder / "deep.png", pngFormat(),
               Samples{2, 1, {3, false, 16, {}}, {100, 200, 300, 60000, 50000, 65535}});
  const FileOutcome deepest =
      runCli({"additive", "--white", "65535,65535,65535", folder / "deep.png", folder / "out.png"})
          .outcome;
  EXPECT_TRUE(deepest.succeeded) << deepest.failureText;
}

}  // namespace
}  // namespace unveil
