#include "picture_metadata.h"

#include <gtest/gtest.h>

#include <utility>

#include "camera_exif.h"
#include "file_io.h"
#include "format_registry.h"
#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "png_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using testing::CameraJpeg;
using testing::cameraJpeg;
using testing::contentsOf;
using testing::gradientPicture;
using testing::metadataSegments;
using testing::TemporaryFolder;

using Segments = std::vector<std::pair<int, std::vector<std::uint8_t>>>;

Segments comparable(const std::vector<testing::MarkerSegment>& segments) {
  Segments result;
  for (const testing::MarkerSegment& segment : segments)
    result.emplace_back(segment.marker, segment.payload);
  return result;
}

std::vector<MetadataKind> kindsOf(const PictureMetadata& metadata) {
  std::vector<MetadataKind> kinds;
  for (const MetadataItem& item : metadata.items) kinds.push_back(item.kind);
  return kinds;
}

PictureMetadata metadataOf(const PictureFormat& format, const std::vector<std::uint8_t>& bytes) {
  return format.openReader(bytes)->metadata();
}

const std::vector<std::uint8_t> kXmp(testing::kFixtureXmp.begin(), testing::kFixtureXmp.end());

std::vector<std::uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// One item of every kind, with bytes each format's reader recognises.
PictureMetadata oneOfEveryKind() {
  PictureMetadata metadata;
  metadata.items = {
      {MetadataKind::Exif, testing::cameraExif(4, 3, false), "", {}},
      {MetadataKind::Xmp, kXmp, "", {}},
      {MetadataKind::ExtendedXmp,
       bytesOf(std::string_view("http://ns.adobe.com/xmp/extension/\0part", 39)),
       "",
       {}},
      {MetadataKind::IccProfile,
       testing::fixtureProfile(testing::FixtureProfile::WideGamut),
       "",
       {}},
      {MetadataKind::Iptc, bytesOf(std::string_view("8BIM\4\4\0\0\0\0\0\2\34\2", 14)), "", {}},
      {MetadataKind::Comment, bytesOf("a comment"), "", {}},
      {MetadataKind::Text, bytesOf("Latin text"), "Title", {}},
      {MetadataKind::UnicodeText, bytesOf("UTF-8 text"), "Description", {}},
  };
  metadata.density = PixelDensity{PixelDensity::Unit::Inch, 300, 150};
  return metadata;
}

// What writes() says is what a written file holds, at 8 bits and at the
// format's deepest: each kind it writes comes back with its bytes, no other
// kind comes back, and the density stays.
TEST(PictureMetadata, EveryFormatWritesExactlyTheKindsItSaysAtEveryDepth) {
  const PictureMetadata metadata = oneOfEveryKind();
  const Picture picture = gradientPicture(4, 3);
  TemporaryFolder folder;
  for (const PictureFormat* format : pictureFormats()) {
    const BandLayout deepest{3, false, format->deepestBits(), {}};
    const std::vector<std::uint8_t> rows(deepest.rowBytes(4) * 3, 7);
    const std::string path = folder / "samples";
    {
      FileReplacement replacement(path);
      const std::unique_ptr<PictureWriter> writer =
          format->openWriter(replacement, 4, 3, deepest, metadata);
      writer->writeRows(rows.data(), 3);
      writer->finish();
      replacement.commit();
    }
    const struct {
      const char* road;
      std::vector<std::uint8_t> file;
    } written[] = {{"8 bits", format->encode(picture, metadata)}, {"deepest", contentsOf(path)}};
    for (const auto& road : written) {
      const std::string name = std::string(format->name()) + ", " + road.road;
      const PictureMetadata read = metadataOf(*format, road.file);
      for (const MetadataItem& item : metadata.items) {
        const MetadataItem* found = read.find(item.kind);
        EXPECT_EQ(found != nullptr, format->writes(item.kind))
            << name << ", " << metadataKindName(item.kind);
        if (found == nullptr) continue;
        if (item.kind == MetadataKind::Exif && format->name() == "TIFF") {
          // A TIFF keeps EXIF as tags, not as the stream: the same facts
          // come back in a stream built anew.
          EXPECT_TRUE(testing::summariseExif(found->bytes) == testing::summariseExif(item.bytes))
              << name;
        } else {
          EXPECT_EQ(found->bytes, item.bytes) << name;
        }
      }
      EXPECT_EQ(read.items.size(),
                static_cast<std::size_t>(std::count_if(
                    metadata.items.begin(), metadata.items.end(),
                    [&](const MetadataItem& item) { return format->writes(item.kind); })))
          << name;
      ASSERT_TRUE(read.density.has_value()) << name;
    }
  }
}

TEST(PictureMetadata, JpegReadsTheKeptSegmentsInOrderAndDropsTheEncodings) {
  const CameraJpeg camera = cameraJpeg(gradientPicture(24, 16));
  const PictureMetadata metadata = metadataOf(jpegFormat(), camera.bytes);
  EXPECT_EQ(kindsOf(metadata),
            (std::vector<MetadataKind>{MetadataKind::Exif, MetadataKind::Xmp,
                                       MetadataKind::ExtendedXmp, MetadataKind::IccProfile,
                                       MetadataKind::Iptc, MetadataKind::Comment}));
  EXPECT_EQ(metadata.find(MetadataKind::Exif)->bytes, camera.exif);
  EXPECT_EQ(metadata.find(MetadataKind::Xmp)->bytes, kXmp);
  // The profile spans three chunks and is assembled whole.
  EXPECT_EQ(metadata.find(MetadataKind::IccProfile)->bytes, camera.profile);
  EXPECT_EQ(metadata.find(MetadataKind::IccProfile)->jpegSegments.size(), 3u);
  EXPECT_EQ(metadata.density, (PixelDensity{PixelDensity::Unit::Inch, 300, 300}));
}

// JPEG to JPEG: every kept segment byte for byte and in order, the encoding's
// segments gone, the density carried; with no metadata, the window's file.
TEST(PictureMetadata, JpegWritesTheSegmentsBackByteForByte) {
  const Picture picture = gradientPicture(24, 16);
  const CameraJpeg camera = cameraJpeg(picture);
  const std::vector<std::uint8_t> written =
      jpegFormat().encode(picture, metadataOf(jpegFormat(), camera.bytes));
  EXPECT_EQ(comparable(metadataSegments(written)), comparable(camera.keptSegments));
  EXPECT_EQ(metadataOf(jpegFormat(), written).density,
            (PixelDensity{PixelDensity::Unit::Inch, 300, 300}));
  EXPECT_EQ(jpegFormat().encode(picture, PictureMetadata{}), jpegFormat().encode(picture));
  EXPECT_TRUE(metadataSegments(jpegFormat().encode(picture)).empty());
}

// Each kind a format has a place for crosses to it and back with its bytes
// unchanged; the others are left out.
TEST(PictureMetadata, KindsCrossBetweenJpegAndPng) {
  const Picture picture = gradientPicture(24, 16);
  const CameraJpeg camera = cameraJpeg(picture);
  const PictureMetadata fromJpeg = metadataOf(jpegFormat(), camera.bytes);
  const std::vector<std::uint8_t> png = pngFormat().encode(picture, fromJpeg);
  const PictureMetadata inPng = metadataOf(pngFormat(), png);
  EXPECT_EQ(kindsOf(inPng), (std::vector<MetadataKind>{MetadataKind::IccProfile, MetadataKind::Exif,
                                                       MetadataKind::Xmp}));
  for (const MetadataKind kind :
       {MetadataKind::Exif, MetadataKind::Xmp, MetadataKind::IccProfile}) {
    EXPECT_EQ(inPng.find(kind)->bytes, fromJpeg.find(kind)->bytes) << metadataKindName(kind);
  }
  // 300 dots per inch is 11811 pixels per metre, and back.
  EXPECT_EQ(inPng.density, (PixelDensity{PixelDensity::Unit::Metre, 11811, 11811}));

  const std::vector<std::uint8_t> backToJpeg = jpegFormat().encode(picture, inPng);
  const PictureMetadata inJpeg = metadataOf(jpegFormat(), backToJpeg);
  EXPECT_EQ(kindsOf(inJpeg), kindsOf(inPng));
  for (const MetadataKind kind :
       {MetadataKind::Exif, MetadataKind::Xmp, MetadataKind::IccProfile}) {
    EXPECT_EQ(inJpeg.find(kind)->bytes, fromJpeg.find(kind)->bytes) << metadataKindName(kind);
  }
  EXPECT_EQ(inJpeg.density, (PixelDensity{PixelDensity::Unit::Inch, 300, 300}));
}

TEST(PictureMetadata, PngKeepsItsTextsLongAndShortAndLeavesJpegsKindsOut) {
  const Picture picture = gradientPicture(8, 8);
  PictureMetadata metadata;
  const std::string longText(5000, 'w');
  metadata.items = {
      {MetadataKind::Text, {'L', 'a', 't', 'i', 'n', 0xE9}, "Title", {}},
      {MetadataKind::UnicodeText, {0xE5, 0x86, 0x99}, "Description", {}},
      {MetadataKind::Text,
       std::vector<std::uint8_t>(longText.begin(), longText.end()),
       "Comment",
       {}},
      {MetadataKind::Iptc, {1, 2, 3}, "", {}},
      {MetadataKind::Comment, {'h', 'i'}, "", {}},
  };
  const PictureMetadata read = metadataOf(pngFormat(), pngFormat().encode(picture, metadata));
  ASSERT_EQ(read.items.size(), 3u);
  for (std::size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(read.items[index].kind, metadata.items[index].kind) << index;
    EXPECT_EQ(read.items[index].name, metadata.items[index].name) << index;
    EXPECT_EQ(read.items[index].bytes, metadata.items[index].bytes) << index;
  }
  // A JPEG has no place for texts.
  EXPECT_TRUE(metadataOf(jpegFormat(), jpegFormat().encode(picture, read)).items.empty());
}

struct ResultCase {
  const char* name;
  bool thumbnail;
  std::uint32_t storedWidth;
  bool changes;
};

// The result's EXIF: no thumbnail, its own dimensions, everything else kept;
// untouched, segment and all, when it already says so.
TEST(PictureMetadata, TheResultsExifLosesItsThumbnailAndGetsItsDimensions) {
  const ResultCase cases[] = {
      {"thumbnail and wrong width", true, 999, true},
      {"thumbnail only", true, 40, true},
      {"wrong width only", false, 999, true},
      {"nothing to change", false, 40, false},
  };
  for (const ResultCase& c : cases) {
    MetadataItem exif{MetadataKind::Exif,
                      testing::cameraExif(c.storedWidth, 30, c.thumbnail),
                      "",
                      {{0xE1, {1, 2, 3}}}};
    PictureMetadata input;
    input.items = {{MetadataKind::Comment, {'a'}, "", {{0xFE, {'a'}}}}, exif};
    const PictureMetadata result = metadataForResult(input, 40, 30);
    ASSERT_EQ(result.items.size(), 2u) << c.name;
    EXPECT_EQ(result.items[0].jpegSegments, input.items[0].jpegSegments) << c.name;
    const MetadataItem& kept = result.items[1];
    EXPECT_EQ(kept.jpegSegments.empty(), c.changes) << c.name;
    EXPECT_EQ(kept.bytes == exif.bytes, !c.changes) << c.name;
    const testing::ExifSummary summary = testing::summariseExif(kept.bytes);
    EXPECT_TRUE(summary.readable) << c.name;
    EXPECT_FALSE(summary.hasThumbnail) << c.name;
    EXPECT_EQ(summary.pixelWidth, 40) << c.name;
    EXPECT_EQ(summary.pixelHeight, 30) << c.name;
    EXPECT_EQ(summary.orientation, 6) << c.name;
    EXPECT_EQ(summary.make, "Unveil Camera Works") << c.name;
    EXPECT_EQ(summary.dateTime, "2026:12:15 09:30:00") << c.name;
  }
}

// A maker note's values lie at offsets counted from the stream's start;
// when libexif lays the stream out anew (to drop the thumbnail) they must
// move with the note, in either byte order, or the note reads as garbage.
TEST(PictureMetadata, TheResultsMakerNoteKeepsItsValues) {
  const std::vector<std::uint8_t> thumbnail =
      testing::compressFixture(testing::rgbFixtureOf(testing::gradientPicture(8, 6)));
  for (const testing::CameraMaker maker :
       {testing::CameraMaker::Canon, testing::CameraMaker::Sony}) {
    for (const bool bigEndian : {false, true}) {
      const bool canon = maker == testing::CameraMaker::Canon;
      const std::uint16_t tag =
          canon ? testing::kCanonImageTypeTag : testing::kSonyCreativeStyleTag;
      const std::string expected = canon ? testing::kCanonImageType : testing::kSonyCreativeStyle;
      const std::vector<std::uint8_t> exif =
          testing::cameraExifWithMakerNote({maker, bigEndian, 999, 30, thumbnail});
      ASSERT_EQ(testing::makerNoteText(exif, tag), expected);
      PictureMetadata input;
      input.items = {{MetadataKind::Exif, exif, "", {}}};
      const std::vector<std::uint8_t> result = metadataForResult(input, 40, 30).items[0].bytes;
      ASSERT_NE(result, exif);
      EXPECT_EQ(testing::makerNoteText(result, tag), expected) << canon << bigEndian;
    }
  }
}

// The density a file states in its own place (JFIF, pHYs) comes first;
// without one, the EXIF's resolution is the picture's, so a camera's
// 300 dpi reaches every format.
TEST(PictureMetadata, TheDensityComesFromTheContainerThenTheExif) {
  const Picture picture = testing::gradientPicture(8, 6);
  const std::vector<std::uint8_t> exif = testing::cameraExifWithMakerNote({});
  const PixelDensity stated{PixelDensity::Unit::Inch, 72, 72};
  for (const PictureFormat* format : {&jpegFormat(), &pngFormat()}) {
    for (const std::optional<PixelDensity>& given :
         {std::optional<PixelDensity>{}, std::optional(stated)}) {
      PictureMetadata metadata;
      metadata.items = {{MetadataKind::Exif, exif, "", {}}};
      metadata.density = given;
      const std::optional<PixelDensity> read =
          metadataOf(*format, format->encode(picture, metadata)).density;
      ASSERT_TRUE(read.has_value()) << format->name();
      // PNG states densities per metre.
      const double perInch = read->unit == PixelDensity::Unit::Metre ? read->x * 0.0254 : read->x;
      EXPECT_NEAR(perInch, given ? 72 : 300, 0.01) << format->name();
    }
  }
}

// A camera's EXIF says how its photo is turned; without one, or without
// the tag, the photo is upright.
TEST(PictureMetadata, TheOrientationIsReadFromTheExif) {
  PictureMetadata camera;
  camera.items = {{MetadataKind::Exif, testing::cameraExif(64, 48, false), "", {}}};
  EXPECT_EQ(exifOrientation(camera), 6);
  EXPECT_EQ(exifOrientation(PictureMetadata{}), 1);
  PictureMetadata broken;
  broken.items = {{MetadataKind::Exif, {'I', 'I', 42, 0}, "", {}}};
  EXPECT_EQ(exifOrientation(broken), 1);
}

}  // namespace
}  // namespace unveil
