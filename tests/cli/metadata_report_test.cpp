// The report's word against the output's bytes: for inputs with every kind
// of metadata, damaged chunks and texts libpng cannot write, through every
// output format, the kinds the report says were kept are exactly those an
// independent reader (exiftool) finds in the output, and a text is kept
// under its own keyword or not at all.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "png_chunks.h"
#include "png_format.h"
#include "shell_output.h"
#include "temporary_folder.h"

namespace unveil {
namespace {

using namespace unveil::testing;
using nlohmann::json;

// What exiftool finds in a file: the report's kinds, and the PNG texts'
// tag names.
struct Found {
  std::set<std::string> kinds;
  std::set<std::string> texts;
};

// The PNG group's tags that are not texts.
const std::set<std::string> kPngHeaderTags = {"ImageWidth", "ImageHeight", "BitDepth", "ColorType",
                                              "Compression", "Filter", "Interlace", "SRGBRendering",
                                              "Gamma", "WhitePointX", "WhitePointY", "RedX", "RedY",
                                              "GreenX", "GreenY", "BlueX", "BlueY",
                                              // The name of the iCCP chunk's profile.
                                              "ProfileName"};

Found foundIn(const std::string& path) {
  Found found;
  const json all = json::parse(shellOutput("exiftool -j -G1 -n -q '" + path + "'"), nullptr, false);
  if (!all.is_array() || all.empty()) return found;
  for (const auto& [key, value] : all[0].items()) {
    const std::string group = key.substr(0, key.find(':'));
    const std::string name = key.substr(key.find(':') + 1);
    if (group == "ExifIFD") found.kinds.insert("exif");
    if (group.starts_with("XMP-")) found.kinds.insert("xmp");
    if (group.starts_with("ICC")) found.kinds.insert("icc");
    if (group == "IPTC") found.kinds.insert("iptc");
    if (group == "File" && name == "Comment") found.kinds.insert("comment");
    if (group == "PNG" && !kPngHeaderTags.contains(name)) {
      found.kinds.insert("text");
      found.texts.insert(name);
    }
  }
  return found;
}

// The output's picture with its chunks after the header, as no writer
// would write them.
std::vector<std::uint8_t> pngWithChunks(const std::vector<std::vector<std::uint8_t>>& chunks) {
  std::vector<std::uint8_t> bytes = pngFormat().encode(gradientPicture(8, 6));
  // The signature and IHDR: 8 + 25 bytes.
  std::vector<std::uint8_t> spliced(bytes.begin(), bytes.begin() + 33);
  for (const auto& chunk : chunks) spliced.insert(spliced.end(), chunk.begin(), chunk.end());
  spliced.insert(spliced.end(), bytes.begin() + 33, bytes.end());
  return spliced;
}

std::vector<std::uint8_t> chunk(const char* type, const std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> bytes;
  appendChunk(bytes, type, data);
  return bytes;
}

TEST(MetadataReport, TheReportNamesWhatTheOutputHolds) {
  ASSERT_EQ(std::system("exiftool -ver >/dev/null 2>&1"), 0)
      << "exiftool (Debian's libimage-exiftool-perl) is needed by this test";
  TemporaryFolder folder;
  const Picture picture = gradientPicture(64, 48);
  writeFile(folder / "camera.jpg",
            photographersJpeg(picture, {CameraMaker::Canon, false, 64, 48, {}}));
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  settings.white = RowTexts{"250", "250", "250"};
  settings.black = RowTexts{"5", "5", "5"};
  ASSERT_TRUE(processFile({folder / "camera.jpg", folder / "camera.tif"}, settings).succeeded);

  const std::vector<std::uint8_t> xmp = textOf(
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF "
      "xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'><rdf:Description "
      "xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/png'/></rdf:RDF></x:xmpmeta>");
  std::vector<std::vector<std::uint8_t>> hostile = {
      chunk("tEXt", plainText("Good", "kept")),
      chunk("tEXt", plainText("Ctl\x07Key", "rewritten by libpng")),
      chunk("tEXt", plainText("", "no keyword")),
      chunk("tEXt", plainText(std::string(80, 'K'), "keyword too long")),
      chunk("tEXt", plainText("Two  Spaces", "rewritten by libpng")),
      chunk("tEXt", plainText(" Edge", "rewritten by libpng")),
  };
  for (int index = 0; index < 4; ++index) hostile.push_back(chunk("iTXt", itxt("K", {'x'}, true)));
  hostile.push_back(chunk("eXIf", cameraExif(8, 6, false)));
  hostile.push_back(chunk("iTXt", itxt("XML:com.adobe.xmp", xmp)));
  writeFile(folder / "hostile.png", pngWithChunks(hostile));

  std::vector<std::vector<std::uint8_t>> texts;
  for (int index = 0; index < 256; ++index)
    texts.push_back(chunk("tEXt", plainText("Note" + std::to_string(index), "n")));
  texts.push_back(chunk("iTXt", itxt("XML:com.adobe.xmp", xmp)));
  writeFile(folder / "texts.png", pngWithChunks(texts));

  const struct {
    const char* input;
    // The texts kept in a PNG output, by exiftool's tag names.
    std::set<std::string> pngTexts;
  } inputs[] = {
      {"camera.jpg", {}},
      {"camera.tif", {}},
      {"hostile.png", {"Good"}},
      {"texts.png", {}},
  };
  for (const auto& input : inputs) {
    std::set<std::string> notes;
    for (int index = 0; index < 256; ++index) notes.insert("Note" + std::to_string(index));
    for (const char* format : {"jpg", "png", "tif"}) {
      const std::string output = folder / (std::string(input.input) + "." + format);
      const std::string name = std::string(input.input) + " -> " + format;
      const FileOutcome outcome = processFile({folder / input.input, output}, settings);
      ASSERT_TRUE(outcome.succeeded) << name << ": " << outcome.failureText;
      std::set<std::string> kept(outcome.keptMetadata.begin(), outcome.keptMetadata.end());
      // The density and the extended XMP (joined, or in a JPEG's own
      // segments) have no kind of their own in exiftool's groups.
      kept.erase("density");
      kept.erase("extended-xmp");
      const Found found = foundIn(output);
      EXPECT_EQ(kept, found.kinds) << name;
      if (std::string(format) == "png") {
        const std::set<std::string> expected =
            std::string(input.input) == "texts.png" ? notes : input.pngTexts;
        EXPECT_EQ(found.texts, expected) << name;
      }
      // What was dropped is said, with the kind it is.
      std::set<std::string> dropped;
      for (const DroppedMetadata& each : outcome.droppedMetadata) dropped.insert(each.kind);
      if (std::string(input.input) == "hostile.png") {
        EXPECT_TRUE(dropped.contains("text")) << name;
      }
      if (std::string(input.input) == "texts.png") {
        EXPECT_TRUE(dropped.contains("xmp")) << name;
      }
    }
  }
}

}  // namespace
}  // namespace unveil
