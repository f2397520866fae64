// What a photographer's JPEG carries, through every pair of formats, as an
// independent reader (exiftool) sees it: tag by tag what docs/formats.md
// promises, and no warning of its validator that the input did not have.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "metadata_fixtures.h"
#include "shell_output.h"
#include "temporary_folder.h"

namespace unveil {
namespace {

using namespace unveil::testing;
using nlohmann::json;

std::string quoted(const std::vector<std::string>& paths) {
  std::string list;
  for (const std::string& path : paths) list += " '" + path + "'";
  return list;
}

// exiftool's reading of the files, by path: every tag by group, as numbers.
std::map<std::string, json> exiftoolOf(const std::vector<std::string>& paths) {
  std::map<std::string, json> tags;
  const json all =
      json::parse(shellOutput("exiftool -j -G1 -n -q" + quoted(paths)), nullptr, false);
  if (!all.is_array()) return tags;
  for (const json& file : all) tags[file.value("SourceFile", "")] = file;
  return tags;
}

// The warnings of exiftool's validator for each file, by path.
std::map<std::string, std::set<std::string>> warningsOf(const std::vector<std::string>& paths) {
  std::map<std::string, std::set<std::string>> warnings;
  const std::string text = shellOutput("exiftool -validate -warning -a -s3" + quoted(paths));
  const std::string separator = "======== ";
  std::string path = paths.size() == 1 ? paths[0] : "";
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    if (line.starts_with(separator)) {
      path = line.substr(separator.size());
    } else if (line.starts_with("[minor]") || std::isupper(static_cast<unsigned char>(line[0]))) {
      // Not the validator's count ("1 Warning") nor the summary.
      warnings[path].insert(line);
    }
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return warnings;
}

// libtiff writes IPTC-NAA as UNDEFINED, the type TIFF's tag registry gives
// it; exiftool would have Photoshop's LONG.
const std::string kIptcTypeWarning = "Non-standard format (undef) for IFD0 0x83bb IPTC-NAA";

struct Road {
  std::vector<std::string> formats;  // the extensions in order, after the JPEG
  bool has(const std::string& format) const {
    for (const std::string& each : formats)
      if (each == format) return true;
    return false;
  }
  std::string last() const { return formats.back(); }
  std::string name() const {
    std::string name = "jpg";
    for (const std::string& each : formats) name += " -> " + each;
    return name;
  }
};

double dotsPerInch(const json& tags, const std::string& group) {
  if (!tags.contains(group + ":XResolution")) return 0;
  const double x = tags[group + ":XResolution"].get<double>();
  const int unit = tags.value(group + ":ResolutionUnit", 2);
  return unit == 3 ? x * 2.54 : x;
}

TEST(MetadataMatrix, EveryFormatPairKeepsWhatTheManualPromises) {
  ASSERT_EQ(std::system("exiftool -ver >/dev/null 2>&1"), 0)
      << "exiftool (Debian's libimage-exiftool-perl) is needed by this test";
  const std::vector<std::string> formats = {"jpg", "png", "tif"};
  std::vector<Road> roads;
  for (const std::string& first : formats) {
    roads.push_back({{first}});
    for (const std::string& second : formats) roads.push_back({{first, second}});
  }
  const Picture picture = gradientPicture(64, 48);
  const std::vector<std::uint8_t> thumbnail =
      compressFixture(rgbFixtureOf(gradientPicture(16, 12)));
  for (const CameraExifOptions& camera :
       {CameraExifOptions{CameraMaker::Canon, false, 64, 48, thumbnail},
        CameraExifOptions{CameraMaker::Sony, true, 64, 48, thumbnail}}) {
    const bool canon = camera.maker == CameraMaker::Canon;
    TemporaryFolder folder;
    const std::string input = folder / "camera.jpg";
    writeFile(input, photographersJpeg(picture, camera));

    Settings settings;
    settings.inversion = &kAdditiveInversion;
    settings.white = RowTexts{"250", "250", "250"};
    settings.black = RowTexts{"5", "5", "5"};
    std::vector<std::string> outputs;
    for (const Road& road : roads) {
      std::string from = input;
      std::string stem = folder / (canon ? "canon" : "sony");
      for (const std::string& format : road.formats) {
        stem += "." + format;
        const FileOutcome outcome = processFile({from, stem}, settings);
        ASSERT_TRUE(outcome.succeeded) << road.name() << ": " << outcome.failureText;
        from = stem;
      }
      outputs.push_back(from);
    }
    std::vector<std::string> files = outputs;
    files.push_back(input);
    const std::map<std::string, json> read = exiftoolOf(files);
    std::map<std::string, std::set<std::string>> warnings = warningsOf(files);
    for (std::size_t index = 0; index < roads.size(); ++index) {
      const Road& road = roads[index];
      const std::string name = (canon ? "Canon, " : "Sony, ") + road.name();
      ASSERT_TRUE(read.contains(outputs[index])) << name;
      const json& tags = read.at(outputs[index]);

      std::set<std::string> newWarnings;
      for (const std::string& warning : warnings[outputs[index]]) {
        if (!warnings[input].contains(warning) && warning != kIptcTypeWarning)
          newWarnings.insert(warning);
      }
      EXPECT_EQ(newWarnings, std::set<std::string>{}) << name;

      const bool tiff = road.last() == "tif";
      const bool jpeg = road.last() == "jpg";
      // The camera's facts, its maker's note and Windows' tags, everywhere.
      EXPECT_EQ(tags.value("IFD0:Model", ""), canon ? "Canon EOS 5D Mark IV" : "ILCE-7M3") << name;
      EXPECT_EQ(tags.value("IFD0:Orientation", 0), 6) << name;
      EXPECT_EQ(tags.value("IFD0:XPTitle", ""), "Harbour at dawn") << name;
      EXPECT_EQ(tags.value("IFD0:Rating", 0), 4) << name;
      EXPECT_DOUBLE_EQ(tags.value("ExifIFD:ExposureTime", 0.0), 1.0 / 250) << name;
      EXPECT_NEAR(tags.value("GPS:GPSLatitude", 0.0), 35 + 40 / 60.0 + 12.34 / 3600, 1e-9) << name;
      if (canon) {
        EXPECT_EQ(tags.value("Canon:CanonImageType", ""), kCanonImageType) << name;
      } else {
        EXPECT_EQ(tags.value("Sony:CreativeStyle", ""), kSonyCreativeStyle) << name;
      }
      // The print size: 300 dots per inch, as the camera said.
      EXPECT_NEAR(dotsPerInch(tags, "IFD0"), 300, 0.01) << name;
      if (jpeg) {
        EXPECT_NEAR(dotsPerInch(tags, "JFIF"), 300, 0.01) << name;
      }
      if (road.last() == "png") {
        EXPECT_EQ(tags.value("PNG-pHYs:PixelsPerUnitX", 0), 11811) << name;
      }
      // No thumbnail of the veiled picture; the dimensions of the result
      // where EXIF has a place for them (not in a TIFF).
      EXPECT_FALSE(tags.contains("IFD1:ThumbnailLength")) << name;
      EXPECT_EQ(tags.contains("ExifIFD:ExifImageWidth"), !tiff) << name;
      if (!tiff) {
        EXPECT_EQ(tags.value("ExifIFD:ExifImageWidth", 0), 64) << name;
      }
      // The interoperability index belongs to JPEG files: gone in a TIFF,
      // and not read back from one.
      EXPECT_EQ(tags.contains("InteropIFD:InteropIndex"), !road.has("tif")) << name;
      // XMP whole: the extended part joined wherever it is not kept apart.
      EXPECT_EQ(tags.value("XMP-dc:Description", "").substr(0, kExtendedXmpDescription.size()),
                kExtendedXmpDescription)
          << name;
      EXPECT_EQ(tags.contains("XMP-xmpNote:HasExtendedXMP"),
                road.formats == std::vector<std::string>(road.formats.size(), "jpg"))
          << name;
      EXPECT_TRUE(tags.contains("ICC_Profile:ProfileDescription")) << name;
      // IPTC where the format has a place for it, on every road without PNG.
      EXPECT_EQ(tags.value("IPTC:Caption-Abstract", ""),
                road.has("png") || road.last() == "png" ? "" : "Hi!")
          << name;
    }
  }
}

}  // namespace
}  // namespace unveil
