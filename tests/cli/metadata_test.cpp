// unveil-cli and what a photographer's file carries: kept, stripped, the
// EXIF made true of the result, and the colour profile's curves and doubts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "band_rows.h"
#include "cli_run.h"
#include "file_bytes.h"
#include "file_io.h"
#include "file_processing.h"
#include "format_registry.h"
#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "multiplicative_inversion.h"
#include "picture_codecs.h"
#include "picture_input.h"
#include "png_format.h"
#include "sample_files.h"
#include "sample_picture.h"
#include "temporary_folder.h"
#include "test_pictures.h"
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
  writeFile(folder / "camera.jpg", camera.bytes);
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
    // What is not kept is named with the format's reason; the camera's
    // extended XMP, which its main packet does not name, with that.
    for (const DroppedMetadata& dropped : outcome.droppedMetadata) {
      EXPECT_EQ(std::find(c.kept.begin(), c.kept.end(), dropped.kind), c.kept.end()) << c.output;
      EXPECT_EQ(
          dropped.kind == "extended-xmp"
              ? dropped.why ==
                    "the input's extended XMP (the main XMP does not name it) could not be read"
              : dropped.why.find("has no place for it") != std::string::npos,
          true)
          << c.output << ": " << dropped.kind << ": " << dropped.why;
    }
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
  std::vector<MarkerSegment> segments = metadataSegments(contentsOf(folder / "out.jpg"));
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
  writeFile(folder / "camera.jpg", camera.bytes);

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
  writeFile(folder / "dim.jpg", cameraJpeg(dim).bytes);
  writeFile(folder / "bright.jpg", cameraJpeg(gradient(40, 30)).bytes);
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
  for (const FixtureProfile profile :
       {FixtureProfile::Srgb, FixtureProfile::LargeSrgb, FixtureProfile::SrgbTable1024}) {
    writeFile(folder / "in.jpg", jpegWithProfile(sample, fixtureProfile(profile)));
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

// How many 16-bit codes of the sRGB curve one unit of a profile's 16-bit
// linear light (1/65535) spans at the code v: 12.92 in the linear segment,
// 1 ÷ (dL/dx) above it.
double codesPerLinearUnit(int value) {
  const double x = value / 65535.0;
  if (x <= 0.04045) return 12.92;
  return 1.055 / (2.4 * std::pow((x + 0.055) / 1.055, 1.4));
}

// At 16 bits, a 16-bit picture whose shadows hold every value of 0 to 200
// and whose other rows are ramps over the whole range, inverted with an
// sRGB profile's curves, against --curve srgb. A profile stores its curves
// in 16-bit numbers (a table's entries as linear light to 1/65535, a
// formula's parameters to 1/65536), so its curve is the sRGB curve only to
// half a unit of linear light, which in the darker half spans several
// codes; the results agree within one code and 1.2 such units
// (the curve's rounding there and back, through inversions that leave 76
// and 85 %).
TEST(CliMetadata, ProfileCurvesOfAnSrgbProfileGiveTheSrgbResultAtSixteenBits) {
  TemporaryFolder folder;
  Samples picture{201, 3, {3, false, 16, {}}, {}};
  for (std::int32_t y = 0; y < picture.height; ++y) {
    for (std::int32_t x = 0; x < picture.width; ++x) {
      const auto ramp = static_cast<std::uint16_t>(x * 65535 / 200);
      const auto shadow = static_cast<std::uint16_t>(x);
      picture.values.push_back(y == 0 ? shadow : ramp);
      picture.values.push_back(y == 1 ? shadow : static_cast<std::uint16_t>(65535 - ramp));
      picture.values.push_back(y == 2 ? shadow : static_cast<std::uint16_t>(ramp / 2 + 1000));
    }
  }
  const struct {
    const char* name;
    FixtureProfile profile;
  } profiles[] = {
      {"parametric", FixtureProfile::Srgb},
      {"tables of 30000", FixtureProfile::LargeSrgb},
      {"tables of 1024", FixtureProfile::SrgbTable1024},
      {"tables of 4096", FixtureProfile::SrgbTable4096},
  };
  for (const auto& profile : profiles) {
    writeSamples(folder / "in.tif", tiffFormat(), picture,
                 withProfile(fixtureProfile(profile.profile)));
    for (const Inversion* inversion : {&kAdditiveInversion, &kMultiplicativeInversion}) {
      const std::string name = std::string(inversion->name) + ", " + profile.name;
      Settings settings;
      settings.inversion = inversion;
      settings.white = RowTexts{"60000", "58000", "61000"};
      settings.black = RowTexts{"3000", "2500", "2000"};
      settings.curve = CurveKind::Srgb;
      const FileOutcome srgb = processFile({folder / "in.tif", folder / "srgb.png"}, settings);
      settings.curve = CurveKind::Profile;
      const FileOutcome fromProfile =
          processFile({folder / "in.tif", folder / "profile.png"}, settings);
      ASSERT_TRUE(srgb.succeeded && fromProfile.succeeded)
          << name << ": " << srgb.failureText << fromProfile.failureText;
      const Samples a = readSamples(folder / "srgb.png", pngFormat());
      const Samples b = readSamples(folder / "profile.png", pngFormat());
      for (std::size_t index = 0; index < a.values.size(); ++index) {
        const double bound = 1 + 1.2 * codesPerLinearUnit(a.values[index]);
        ASSERT_LE(std::abs(a.values[index] - b.values[index]), bound)
            << name << ", sample " << index << " (" << picture.values[index]
            << "): " << a.values[index] << " against " << b.values[index];
      }
    }
  }
}

// A profile cut short: Little CMS opens it, but its tags lie past its end.
std::vector<std::uint8_t> damagedProfile() {
  std::vector<std::uint8_t> profile = fixtureProfile(FixtureProfile::LargeSrgb);
  profile.resize(profile.size() / 2);
  return profile;
}

// What each profile gives with each curve, on either road: a result, a
// warning with it, or a failure that says why.
TEST(CliMetadata, ProfilesWarnOrFailAsTheCurveNeedsThem) {
  const std::string advice = "。--curve srgb か --curve measured を使ってください.";
  const std::string warning =
      "the input's colour profile is not sRGB, but --curve srgb takes its values as sRGB; "
      "--curve profile uses the profile's own tone curves";
  const std::string takenAsSrgb = ", so --curve srgb takes its values as sRGB";
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    CurveKind curve;
    std::string failure;
    std::string warning;
  } cases[] = {
      {"wide gamut, sRGB curve", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Srgb, "",
       warning},
      {"wide gamut, its curves", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Profile, "",
       ""},
      {"wide gamut, measured", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Measured, "",
       ""},
      {"sRGB, sRGB curve", fixtureProfile(FixtureProfile::Srgb), CurveKind::Srgb, "", ""},
      {"lookup tables, their curves", fixtureProfile(FixtureProfile::LookupTable),
       CurveKind::Profile,
       "カラープロファイルにトーンカーブ (rTRC, gTRC, bTRC または kTRC) がありません "
       "(ルックアップテーブルのプロファイルです)" +
           advice,
       ""},
      {"no profile, its curves",
       {},
       CurveKind::Profile,
       "画像にカラープロファイルがありません" + advice,
       ""},
      {"CMYK, sRGB curve", fixtureProfile(FixtureProfile::Cmyk), CurveKind::Srgb, "",
       "the input's colour profile is for CMYK pictures, not RGB" + takenAsSrgb},
      {"CMYK, its curves", fixtureProfile(FixtureProfile::Cmyk), CurveKind::Profile,
       "カラープロファイルは CMYK の画像のもので、RGB の画像のものではありません" + advice, ""},
      {"Lab, its curves", fixtureProfile(FixtureProfile::Lab), CurveKind::Profile,
       "カラープロファイルは Lab の画像のもので、RGB の画像のものではありません" + advice, ""},
      // A grey sRGB profile is sRGB, but not of these pictures.
      {"grey, sRGB curve", fixtureProfile(FixtureProfile::GreySrgb), CurveKind::Srgb, "",
       "the input's colour profile is for grey pictures, not RGB" + takenAsSrgb},
      {"grey, its curves", fixtureProfile(FixtureProfile::GreySrgb), CurveKind::Profile,
       "カラープロファイルは grey の画像のもので、RGB の画像のものではありません" + advice, ""},
      {"damaged, sRGB curve", damagedProfile(), CurveKind::Srgb, "",
       "the input's colour profile cannot be read" + takenAsSrgb},
      {"damaged, its curves", damagedProfile(), CurveKind::Profile,
       "カラープロファイルを読み取れません" + advice, ""},
  };
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  // An 8-bit JPEG and a 16-bit TIFF.
  for (const char* input : {"in.jpg", "in.tif"}) {
    for (const auto& c : cases) {
      const std::string name = std::string(input) + ", " + c.name;
      if (input == std::string("in.jpg")) {
        writeFile(folder / input, !c.profile.empty() ? jpegWithProfile(picture, c.profile)
                                                     : jpegFormat().encode(picture));
      } else {
        writeDeepPicture(folder / input, tiffFormat(), withProfile(c.profile));
      }
      const FileOutcome outcome =
          processFile({folder / input, folder / "out.jpg"}, additive(c.curve));
      EXPECT_EQ(outcome.succeeded, c.failure.empty()) << name;
      EXPECT_EQ(outcome.failureText, c.failure) << name;
      EXPECT_EQ(outcome.warning, c.warning) << name;
      // The profile is kept whatever the curve.
      if (outcome.succeeded && !c.profile.empty()) {
        EXPECT_EQ(metadataOfFile(folder / "out.jpg").find(MetadataKind::IccProfile)->bytes,
                  c.profile)
            << name;
      }
    }
  }
}

// A grey picture takes a grey profile's curve and refuses an RGB
// profile's.
TEST(CliMetadata, GreyPicturesTakeOnlyGreyProfiles) {
  TemporaryFolder folder;
  Samples grey{16, 4, {1, false, 16, {}}, {}};
  for (int index = 0; index < 16 * 4; ++index)
    grey.values.push_back(static_cast<std::uint16_t>(5000 + index * 800));
  writeSamples(folder / "grey.tif", tiffFormat(), grey,
               withProfile(fixtureProfile(FixtureProfile::GreySrgb)));
  writeSamples(folder / "rgb.tif", tiffFormat(), grey,
               withProfile(fixtureProfile(FixtureProfile::Srgb)));
  const FileOutcome fitting =
      processFile({folder / "grey.tif", folder / "out.tif"}, additive(CurveKind::Profile));
  EXPECT_TRUE(fitting.succeeded) << fitting.failureText;
  const FileOutcome other =
      processFile({folder / "rgb.tif", folder / "out.tif"}, additive(CurveKind::Profile));
  EXPECT_EQ(other.failureText,
            "カラープロファイルは RGB の画像のもので、grey の画像のものではありません。--curve "
            "srgb か --curve measured を使ってください.");
  EXPECT_EQ(processFile({folder / "rgb.tif", folder / "out.tif"}, additive()).warning,
            "the input's colour profile is for RGB pictures, not grey, so --curve srgb takes its "
            "values as sRGB");
}

// --strip-metadata warns where dropping the profile changes how the
// result's colours are read: a profile that describes the picture and is
// not sRGB. The result is written all the same, without it.
TEST(CliMetadata, StrippingAProfileThatIsNotSrgbWarns) {
  const std::string dropped =
      "--strip-metadata drops the input's colour profile, which is not sRGB, so the result's "
      "colours will be read as sRGB";
  const std::string notSrgb =
      "the input's colour profile is not sRGB, but --curve srgb takes its values as sRGB; "
      "--curve profile uses the profile's own tone curves";
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    CurveKind curve;
    std::string warning;
  } cases[] = {
      {"wide gamut, measured", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Measured,
       dropped},
      {"wide gamut, its curves", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Profile,
       dropped},
      {"wide gamut, sRGB curve", fixtureProfile(FixtureProfile::WideGamut), CurveKind::Srgb,
       notSrgb + "; " + dropped},
      {"sRGB", fixtureProfile(FixtureProfile::LargeSrgb), CurveKind::Measured, ""},
      {"none", {}, CurveKind::Measured, ""},
      // Read by no one as this picture's, so dropping it changes nothing.
      {"CMYK", fixtureProfile(FixtureProfile::Cmyk), CurveKind::Measured, ""},
  };
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  for (const auto& c : cases) {
    writeFile(folder / "in.jpg", !c.profile.empty() ? jpegWithProfile(picture, c.profile)
                                                    : jpegFormat().encode(picture));
    Settings settings = additive(c.curve);
    settings.stripMetadata = true;
    const FileOutcome outcome = processFile({folder / "in.jpg", folder / "out.png"}, settings);
    ASSERT_TRUE(outcome.succeeded) << c.name << ": " << outcome.failureText;
    EXPECT_EQ(outcome.warning, c.warning) << c.name;
    EXPECT_TRUE(metadataOfFile(folder / "out.png").empty()) << c.name;
  }
}

// apply's JSON carries the warning it prints of what the output cannot
// hold.
TEST(CliMetadata, ApplysJsonCarriesItsWarnings) {
  TemporaryFolder folder;
  writeFile(folder / "in.jpg", jpegWithProfile(gradient(16, 16), damagedProfile()));
  writeText(folder / "r.json", R"({"unveil_recipe": 1, "steps": [{"action": "restore"}]})");
  const CliRun run = succeedingRun(
      {"apply", "--json", "--recipe", folder / "r.json", folder / "in.jpg", folder / "out.png"});
  EXPECT_EQ(run.outcome.warning, "colour profile that cannot be read dropped for PNG");
  const std::string json = run.json();
  EXPECT_NE(json.find("\"warning\":\"colour profile that cannot be read dropped for PNG\""),
            std::string::npos)
      << json;
}

// A PNG holds only a profile of its own colour space that can be read
// (libpng refuses to write another): such a profile is dropped from a PNG
// output with a note, and kept in the other formats.
TEST(CliMetadata, PngOutputsDropAProfileTheyCannotHold) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> profile;
    std::string note;
  } cases[] = {
      {"grey", fixtureProfile(FixtureProfile::GreySrgb),
       "colour profile for grey pictures dropped for PNG"},
      {"CMYK", fixtureProfile(FixtureProfile::Cmyk),
       "colour profile for CMYK pictures dropped for PNG"},
      {"damaged", damagedProfile(), "colour profile that cannot be read dropped for PNG"},
      {"wide gamut", fixtureProfile(FixtureProfile::WideGamut), ""},
  };
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  for (const auto& c : cases) {
    writeFile(folder / "in.jpg", jpegWithProfile(picture, c.profile));
    for (const char* output : {"out.png", "out.tif"}) {
      const std::string name = std::string(c.name) + ", " + output;
      const FileOutcome outcome =
          processFile({folder / "in.jpg", folder / output}, additive(CurveKind::Measured));
      ASSERT_TRUE(outcome.succeeded) << name << ": " << outcome.failureText;
      const bool dropped = output == std::string("out.png") && !c.note.empty();
      EXPECT_EQ(outcome.reading.notes,
                dropped ? std::vector<std::string>{c.note} : std::vector<std::string>{})
          << name;
      const PictureMetadata metadata = metadataOfFile(folder / output);
      const MetadataItem* written = metadata.find(MetadataKind::IccProfile);
      EXPECT_EQ(written == nullptr, dropped) << name;
      if (written != nullptr) {
        EXPECT_EQ(written->bytes, c.profile) << name;
      }
      EXPECT_EQ(std::find(outcome.keptMetadata.begin(), outcome.keptMetadata.end(), "icc") ==
                    outcome.keptMetadata.end(),
                dropped)
          << name;
    }
  }
}

// A profile padded beyond the size its header declares (as some writers
// fill out a segment) stopped every PNG output, since libpng takes a
// profile only at its declared size: a PNG holds it cut to that size, the
// other formats as it came, and the report keeps it.
TEST(CliMetadata, APaddedProfileIsWrittenAtItsDeclaredSize) {
  std::vector<std::uint8_t> srgb = fixtureProfile(FixtureProfile::Srgb);
  std::vector<std::uint8_t> grey = fixtureProfile(FixtureProfile::GreySrgb);
  const auto padded = [](std::vector<std::uint8_t> profile) {
    profile.insert(profile.end(), 100, 0);
    return profile;
  };
  TemporaryFolder folder;
  writeFile(folder / "rgb.jpg", jpegWithProfile(gradient(16, 16), padded(srgb)));
  writeSamples(folder / "grey16.tif", tiffFormat(),
               Samples{2, 1, {1, false, 16, {}}, {1000, 50000}}, withProfile(padded(grey)));
  const struct {
    const char* input;
    const std::vector<std::uint8_t>& profile;
  } cases[] = {{"rgb.jpg", srgb}, {"grey16.tif", grey}};
  for (const auto& c : cases) {
    for (const char* output : {"out.png", "out.tif", "out.jpg"}) {
      const std::string name = std::string(c.input) + " to " + output;
      const FileOutcome outcome =
          processFile({folder / c.input, folder / output}, additive(CurveKind::Measured));
      ASSERT_TRUE(outcome.succeeded) << name << ": " << outcome.failureText;
      const PictureMetadata metadata = metadataOfFile(folder / output);
      const MetadataItem* written = metadata.find(MetadataKind::IccProfile);
      ASSERT_NE(written, nullptr) << name;
      EXPECT_EQ(written->bytes, output == std::string("out.png") ? c.profile : padded(c.profile))
          << name;
      EXPECT_NE(std::find(outcome.keptMetadata.begin(), outcome.keptMetadata.end(), "icc"),
                outcome.keptMetadata.end())
          << name;
    }
  }
}

// A PNG whose iCCP libpng refuses to read (here one of its bytes changed,
// so that its CRC fails) is reported as a profile that cannot be read, not
// as none.
TEST(CliMetadata, AProfileLibpngRefusesIsOneThatCannotBeRead) {
  TemporaryFolder folder;
  writeSamples(folder / "whole.png", pngFormat(),
               Samples{2, 1, {3, false, 8, {}}, {1, 2, 3, 4, 5, 6}},
               withProfile(fixtureProfile(FixtureProfile::Srgb)));
  std::vector<std::uint8_t> bytes = contentsOf(folder / "whole.png");
  const std::string name = "iCCP";
  const auto chunk = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
  ASSERT_NE(chunk, bytes.end());
  chunk[20] ^= 0xFF;
  writeFile(folder / "in.png", bytes);
  const FileOutcome outcome =
      processFile({folder / "in.png", folder / "out.png"}, additive(CurveKind::Profile));
  EXPECT_EQ(outcome.failureText,
            "カラープロファイルを読み取れません。--curve srgb か --curve measured "
            "を使ってください.");
  EXPECT_EQ(processFile({folder / "in.png", folder / "out.png"}, additive()).warning,
            "the input's colour profile cannot be read, so --curve srgb takes its values as sRGB");
}

// An item too long for one JPEG segment is not written, and the report
// says so rather than listing it as kept.
TEST(CliMetadata, WhatAJpegCannotHoldIsReportedAsDropped) {
  TemporaryFolder folder;
  PictureMetadata metadata;
  const std::string packet = kFixtureXmp + std::string(70000, ' ');
  metadata.items = {{MetadataKind::Xmp, {packet.begin(), packet.end()}, "", {}},
                    {MetadataKind::Text, {'h', 'i'}, "Comment", {}}};
  writeFile(folder / "big.png", pngFormat().encode(gradient(40, 30), metadata));
  const FileOutcome outcome = processFile({folder / "big.png", folder / "out.jpg"}, additive());
  ASSERT_TRUE(outcome.succeeded) << outcome.failureText;
  EXPECT_EQ(outcome.keptMetadata, std::vector<std::string>{});
  ASSERT_EQ(outcome.droppedMetadata.size(), 2u);
  EXPECT_EQ(outcome.droppedMetadata[0].kind, "xmp");
  EXPECT_EQ(outcome.droppedMetadata[0].why, "too long for one JPEG segment (" +
                                                std::to_string(29 + packet.size()) +
                                                " bytes, 65533 at most)");
  EXPECT_EQ(outcome.droppedMetadata[1].kind, "text");
  EXPECT_EQ(outcome.droppedMetadata[1].why, "JPEG has no place for it");
  EXPECT_EQ(metadataOfFile(folder / "out.jpg").find(MetadataKind::Xmp), nullptr);
}

}  // namespace
}  // namespace unveil
