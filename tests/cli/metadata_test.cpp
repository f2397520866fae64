// unveil-cli and what a photographer's file carries: kept, stripped, the
// EXIF made true of the result, and the colour profile's curves and doubts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "band_rows.h"
#include "cli_test_support.h"
#include "file_io.h"
#include "file_processing.h"
#include "format_registry.h"
#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "multiplicative_inversion.h"
#include "picture_codecs.h"
#include "picture_input.h"
#include "png_format.h"
#include "sample_picture.h"
#include "tiff_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

Settings additive(CurveKind curve = CurveKind::Srgb) {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  settings.curve = curve;
  return settings;
}

PictureMetadata metadataOfFile(const std::string& path) {
  return PictureInput(path).openReader()->metadata();
}

// A 40 × 30 picture of 16-bit RGB samples, smooth ramps well inside the
// range, with the metadata.
void writeDeepPicture(const std::string& path, const PictureFormat& format,
                      const PictureMetadata& metadata) {
  constexpr std::int32_t kWidth = 40;
  constexpr std::int32_t kHeight = 30;
  std::vector<std::uint16_t> samples;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      samples.push_back(static_cast<std::uint16_t>(4000 + x * 1000 + y * 7));
      samples.push_back(static_cast<std::uint16_t>(9000 + y * 1500 + x * 3));
      samples.push_back(static_cast<std::uint16_t>(20000 + x * 500 + y * 400));
    }
  }
  const BandLayout layout{3, false, 16, {}};
  FileReplacement replacement(path);
  const std::unique_ptr<PictureWriter> writer =
      format.openWriter(replacement, kWidth, kHeight, layout, metadata);
  writer->writeRows(rowsOfSamples(samples, layout).data(), kHeight);
  writer->finish();
  replacement.commit();
}

PictureMetadata withProfile(const std::vector<std::uint8_t>& profile) {
  PictureMetadata metadata;
  if (!profile.empty()) metadata.items.push_back({MetadataKind::IccProfile, profile, "", {}});
  return metadata;
}

TEST(CliMetadata, KeepsWhatTheOutputHasRoomForUnlessStripped) {
  const Picture picture = gradient(40, 30);
  const CameraJpeg camera = cameraJpeg(picture);
  TemporaryFolder folder;
  writeBytes(folder / "camera.jpg", camera.bytes);
  const struct {
    const char* output;
    bool strip;
    std::vector<std::string> kept;
  } cases[] = {
      {"out.jpg", false, {"exif", "xmp", "extended-xmp", "icc", "iptc", "comment", "density"}},
      {"out.png", false, {"exif", "xmp", "icc", "density"}},
      {"out.tif", false, {"exif", "xmp", "icc", "iptc", "density"}},
      {"stripped.jpg", true, {}},
      {"stripped.png", true, {}},
  };
  for (const auto& c : cases) {
    Settings settings = additive();
    settings.stripMetadata = c.strip;
    const std::string output = folder / c.output;
    const FileOutcome outcome = processFile({folder / "camera.jpg", output}, settings);
    ASSERT_TRUE(outcome.succeeded) << c.output << ": " << outcome.failureText;
    EXPECT_EQ(outcome.keptMetadata, c.kept) << c.output;
    const PictureMetadata written = metadataOfFile(output);
    EXPECT_EQ(written.empty(), c.strip) << c.output;
    if (c.strip) continue;
    ASSERT_NE(written.find(MetadataKind::Exif), nullptr) << c.output;
    // The EXIF tells of the result: no thumbnail of the veiled picture, its
    // dimensions, and the camera's Orientation, never applied to the pixels.
    const ExifSummary exif = summariseExif(written.find(MetadataKind::Exif)->bytes);
    EXPECT_FALSE(exif.hasThumbnail) << c.output;
    EXPECT_EQ(exif.pixelWidth, 40) << c.output;
    EXPECT_EQ(exif.orientation, 6) << c.output;
    EXPECT_EQ(exif.make, "Unveil Camera Works") << c.output;
    EXPECT_EQ(readPictureFile(output).width(), 40) << c.output;
  }
  // JPEG to JPEG: every segment but the EXIF byte for byte, in order.
  std::vector<MarkerSegment> segments = metadataSegments(bytesOf(folder / "out.jpg"));
  ASSERT_EQ(segments.size(), camera.keptSegments.size());
  for (std::size_t index = 1; index < segments.size(); ++index) {
    EXPECT_EQ(segments[index].marker, camera.keptSegments[index].marker) << index;
    EXPECT_EQ(segments[index].payload, camera.keptSegments[index].payload) << index;
  }
}

// Pictures of 16 bits (and JPEG inputs asked for 16 bits) keep what the
// output has room for as 8-bit ones do: the EXIF made true of the result,
// the other items byte for byte, the density; and none of it when stripped.
TEST(CliMetadata, SixteenBitPicturesKeepWhatTheOutputHasRoomFor) {
  TemporaryFolder folder;
  const std::vector<std::uint8_t> profile = fixtureProfile(FixtureProfile::Srgb);
  const std::vector<std::uint8_t> xmp(kFixtureXmp.begin(), kFixtureXmp.end());
  PictureMetadata png;
  png.items = {{MetadataKind::Exif, cameraExif(999, 30, true), "", {}},
               {MetadataKind::IccProfile, profile, "", {}}};
  writeDeepPicture(folder / "deep.png", pngFormat(), png);
  PictureMetadata tiff;
  tiff.items = {{MetadataKind::Exif, cameraExif(999, 30, true), "", {}},
                {MetadataKind::Xmp, xmp, "", {}},
                {MetadataKind::IccProfile, profile, "", {}}};
  tiff.density = PixelDensity{PixelDensity::Unit::Inch, 300, 300};
  writeDeepPicture(folder / "deep.tif", tiffFormat(), tiff);
  const CameraJpeg camera = cameraJpeg(gradient(40, 30));
  writeBytes(folder / "camera.jpg", camera.bytes);

  const struct {
    const char* input;
    const char* output;
    std::optional<int> depth;
    bool strip;
    std::vector<std::string> kept;
  } cases[] = {
      {"deep.png", "png.png", std::nullopt, false, {"icc", "exif"}},
      {"deep.png", "png.jpg", std::nullopt, false, {"icc", "exif"}},
      {"deep.png", "png.tif", std::nullopt, false, {"icc", "exif"}},
      {"deep.tif", "tif.tif", std::nullopt, false, {"exif", "xmp", "icc", "density"}},
      {"deep.tif", "tif.png", std::nullopt, false, {"exif", "xmp", "icc", "density"}},
      {"deep.tif", "tif.jpg", std::nullopt, false, {"exif", "xmp", "icc", "density"}},
      {"camera.jpg", "jpg.tif", std::nullopt, false, {"exif", "xmp", "icc", "iptc", "density"}},
      {"camera.jpg", "jpg16.tif", 16, false, {"exif", "xmp", "icc", "iptc", "density"}},
      {"camera.jpg", "jpg16.png", 16, false, {"exif", "xmp", "icc", "density"}},
      {"deep.png", "stripped.png", std::nullopt, true, {}},
      {"camera.jpg", "stripped.tif", 16, true, {}},
  };
  for (const auto& c : cases) {
    Settings settings = additive();
    settings.depth = c.depth;
    settings.stripMetadata = c.strip;
    const std::string input = folder / c.input;
    const std::string output = folder / c.output;
    const FileOutcome outcome = processFile({input, output}, settings);
    ASSERT_TRUE(outcome.succeeded) << c.output << ": " << outcome.failureText;
    EXPECT_EQ(outcome.keptMetadata, c.kept) << c.output;
    const PictureMetadata given = metadataOfFile(input);
    const PictureMetadata written = metadataOfFile(output);
    EXPECT_EQ(written.empty(), c.strip) << c.output;
    for (const MetadataItem& item : given.items) {
      const MetadataItem* kept = written.find(item.kind);
      if (kept == nullptr) continue;
      if (item.kind != MetadataKind::Exif) {
        EXPECT_EQ(kept->bytes, item.bytes) << c.output << ", " << metadataKindName(item.kind);
        continue;
      }
      const ExifSummary exif = summariseExif(kept->bytes);
      EXPECT_FALSE(exif.hasThumbnail) << c.output;
      EXPECT_EQ(exif.pixelWidth, 40) << c.output;
      EXPECT_EQ(exif.orientation, 6) << c.output;
    }
    if (!c.strip) {
      EXPECT_EQ(written.density.has_value(), given.density.has_value()) << c.output;
    }
  }
}

// Presses whose arithmetic fails for some channel value read the picture
// whole; the metadata takes that road too. With white = black the
// transparency is its floor, and under a steep measured curve every value
// above 200 overflows the rounding, so a picture below it succeeds.
TEST(CliMetadata, TheWholePictureRoadKeepsTheMetadataToo) {
  Settings settings = additive(CurveKind::Measured);
  settings.white = RowTexts{"200", "200", "200"};
  settings.black = RowTexts{"200", "200", "200"};
  settings.gamma = RowTexts{"0.1", "0.1", "0.1"};
  settings.maxLuminance = RowTexts{"1", "1", "1"};
  TemporaryFolder folder;
  Picture dim = Picture::directColour(40, 30);
  for (std::int32_t y = 0; y < 30; ++y) {
    for (std::int32_t x = 0; x < 40; ++x) dim.writePixel(x, y, packColor(60 + x, 70 + y, 100));
  }
  writeBytes(folder / "dim.jpg", cameraJpeg(dim).bytes);
  writeBytes(folder / "bright.jpg", cameraJpeg(gradient(40, 30)).bytes);
  EXPECT_FALSE(processFile({folder / "bright.jpg", folder / "bright.png"}, settings).succeeded);

  const FileOutcome outcome = processFile({folder / "dim.jpg", folder / "dim.png"}, settings);
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  EXPECT_EQ(outcome.keptMetadata, (std::vector<std::string>{"exif", "xmp", "icc", "density"}));
  const PictureMetadata written = metadataOfFile(folder / "dim.png");
  ASSERT_NE(written.find(MetadataKind::Exif), nullptr);
  ASSERT_NE(written.find(MetadataKind::IccProfile), nullptr);
  EXPECT_FALSE(summariseExif(written.find(MetadataKind::Exif)->bytes).hasThumbnail);
  EXPECT_EQ(written.find(MetadataKind::IccProfile)->bytes,
            fixtureProfile(FixtureProfile::LargeSrgb));
}

// On a picture whose profile is sRGB's, the profile's curves give the sRGB
// curve's result within one step per channel, in the estimate and in every
// pixel.
TEST(CliMetadata, ProfileCurvesOfAnSrgbProfileGiveTheSrgbResult) {
  TemporaryFolder folder;
  const Picture sample = samplePicture();
  for (const FixtureProfile profile : {FixtureProfile::Srgb, FixtureProfile::LargeSrgb}) {
    writeBytes(folder / "in.jpg", jpegWithProfile(sample, fixtureProfile(profile)));
    for (const Inversion* inversion : {&kAdditiveInversion, &kMultiplicativeInversion}) {
      const std::string name =
          std::string(inversion->name) + (profile == FixtureProfile::Srgb ? "" : ", tables");
      Settings settings;
      settings.inversion = inversion;
      settings.curve = CurveKind::Srgb;
      const FileOutcome srgb = processFile({folder / "in.jpg", folder / "srgb.png"}, settings);
      settings.curve = CurveKind::Profile;
      const FileOutcome fromProfile =
          processFile({folder / "in.jpg", folder / "profile.png"}, settings);
      ASSERT_TRUE(srgb.succeeded && fromProfile.succeeded)
          << name << ": " << srgb.failureText << fromProfile.failureText;
      EXPECT_LE(std::abs(srgb.reading.transparency - fromProfile.reading.transparency), 1) << name;
      for (int channel = 0; channel < 3; ++channel) {
        EXPECT_LE(std::abs(srgb.reading.colour[channel] - fromProfile.reading.colour[channel]), 1)
            << name << ", channel " << channel;
      }
      const Picture a = readPictureFile(folder / "srgb.png");
      const Picture b = readPictureFile(folder / "profile.png");
      int largest = 0;
      for (std::int32_t y = 0; y < a.height(); ++y) {
        for (std::int32_t x = 0; x < a.width(); ++x) {
          const auto p = splitColor(a.readPixel(x, y));
          const auto q = splitColor(b.readPixel(x, y));
          largest =
              std::max({largest, std::abs(p.R - q.R), std::abs(p.G - q.G), std::abs(p.B - q.B)});
        }
      }
      EXPECT_LE(largest, 1) << name;
    }
  }
}

// What each profile gives with each curve, on either road: a result, a
// warning with it, or a failure that says why.
TEST(CliMetadata, ProfilesWarnOrFailAsTheCurveNeedsThem) {
  const std::string advice = "。--curve srgb か --curve measured を使ってください.";
  const std::string warning =
      "the input's colour profile is not sRGB, but --curve srgb takes its values as sRGB; "
      "--curve profile uses the profile's own tone curves";
  const struct {
    const char* name;
    std::optional<FixtureProfile> profile;
    CurveKind curve;
    std::string failure;
    std::string warning;
  } cases[] = {
      {"wide gamut, sRGB curve", FixtureProfile::WideGamut, CurveKind::Srgb, "", warning},
      {"wide gamut, its curves", FixtureProfile::WideGamut, CurveKind::Profile, "", ""},
      {"wide gamut, measured", FixtureProfile::WideGamut, CurveKind::Measured, "", ""},
      {"sRGB, sRGB curve", FixtureProfile::Srgb, CurveKind::Srgb, "", ""},
      {"lookup tables, their curves", FixtureProfile::LookupTable, CurveKind::Profile,
       "カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) がありません "
       "(ルックアップテーブルのプロファイルです)" +
           advice,
       ""},
      {"no profile, its curves", std::nullopt, CurveKind::Profile,
       "画像にカラープロファイルがありません" + advice, ""},
  };
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  // An 8-bit JPEG and a 16-bit TIFF.
  for (const char* input : {"in.jpg", "in.tif"}) {
    for (const auto& c : cases) {
      const std::string name = std::string(input) + ", " + c.name;
      // Made once: a profile records the time it was made.
      const std::vector<std::uint8_t> profile =
          c.profile ? fixtureProfile(*c.profile) : std::vector<std::uint8_t>{};
      if (input == std::string("in.jpg")) {
        writeBytes(folder / input,
                   c.profile ? jpegWithProfile(picture, profile) : jpegFormat().encode(picture));
      } else {
        writeDeepPicture(folder / input, tiffFormat(), withProfile(profile));
      }
      const FileOutcome outcome =
          processFile({folder / input, folder / "out.jpg"}, additive(c.curve));
      EXPECT_EQ(outcome.succeeded, c.failure.empty()) << name;
      EXPECT_EQ(outcome.failureText, c.failure) << name;
      EXPECT_EQ(outcome.warning, c.warning) << name;
      // The profile is kept whatever the curve.
      if (outcome.succeeded && c.profile) {
        EXPECT_EQ(metadataOfFile(folder / "out.jpg").find(MetadataKind::IccProfile)->bytes, profile)
            << name;
      }
    }
  }
}

}  // namespace
}  // namespace unveil
