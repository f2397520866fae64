/*
 * Checks how a picture format is picked, by a file's first bytes or by an output name, from the
 * list that pictureFormats gives. The first two tests hold fixed cases with known answers; the
 * last runs over the list itself, so a format added there is covered without a new row. Sample
 * files are made by encoding a small gradient and keeping its first bytes. A pick by content falls
 * back to JPEG, while a pick by name gives null when no extension fits.
 */
#include "format_registry.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "picture_checks.h"

namespace unveil {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> firstBytes(std::vector<std::uint8_t> file, std::size_t count) {
  // The smaller of the two sizes keeps a short file as it is; resize alone would pad it with zero
  // bytes.
  file.resize(std::min(file.size(), count));
  return file;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  // toupper is undefined for negative values, which a plain char above 0x7F can be, hence the step
  // through unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

const PictureFormat& formatNamed(std::string_view name) {
  for (const PictureFormat* format : pictureFormats()) {
    if (format->name() == name) return *format;
  }
  // A reference cannot be null, so an unknown name throws and ends the calling test with that name
  // in the message.
  throw std::invalid_argument("no format named " + std::string(name));
}

TEST(FormatRegistry, ContentDecidesAndAnythingUnknownGoesToJpeg) {
  const std::vector<std::uint8_t> png = formatNamed("PNG").encode(testing::gradient(4, 4));
  const std::vector<std::uint8_t> jpeg = formatNamed("JPEG").encode(testing::gradient(4, 4));
  const struct {
    const char* name;
    std::vector<std::uint8_t> firstBytes;
    std::string_view format;
  } cases[] = {
      {"PNG file", firstBytes(png, kBytesToRecognise), "PNG"},
      {"JPEG file", firstBytes(jpeg, kBytesToRecognise), "JPEG"},
      {"PNG signature cut short", firstBytes(png, 7), "JPEG"},
      {"PNG signature with a changed byte", bytesOf("\x89PNG\r\n\x1A\x0D"), "JPEG"},
      {"BMP file", {'B', 'M', 0x36, 0x10, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0}, "JPEG"},
      {"text", bytesOf("not a picture"), "JPEG"},
      {"empty file", {}, "JPEG"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatByContent(c.firstBytes).name(), c.format) << c.name;
}

TEST(FormatRegistry, OutputNameDecidesByItsExtensionInAnyCase) {
  const struct {
    const char* name;
    const char* format;  // null for none
  } cases[] = {
      {"out.jpg", "JPEG"},      {"out.JPEG", "JPEG"},
      {"a.b/out.JpG", "JPEG"},  {"out.png", "PNG"},
      {"out.PNG", "PNG"},       {"a.png/out.jpeg", "JPEG"},
      {"out.tif", "TIFF"},      {"out.TIFF", "TIFF"},
      {"out.bmp", nullptr},     {"out", nullptr},
      {"out.jpg.bak", nullptr}, {"outjpg", nullptr},
      {"out.pn", nullptr},      {"", nullptr},
  };
  for (const auto& c : cases) {
    const PictureFormat* format = formatForOutputName(c.name);
    if (c.format == nullptr) {
      // The streamed text is evaluated only when the check fails, so name() is never called on
      // null here.
      EXPECT_EQ(format, nullptr) << c.name << " gave " << format->name();
    } else {
      ASSERT_NE(format, nullptr) << c.name;
      EXPECT_EQ(format->name(), c.format) << c.name;
    }
  }
}

// What holds for every row of the registry, so that a new format cannot be
// chosen for another's names or files.
TEST(FormatRegistry, EveryFormatIsChosenByItsOwnExtensionsAndFiles) {
  std::set<std::string_view> names;
  const Picture picture = testing::gradient(5, 3);
  for (const PictureFormat* format : pictureFormats()) {
    EXPECT_TRUE(names.insert(format->name()).second) << format->name() << " twice";
    EXPECT_FALSE(format->extensions().empty()) << format->name();
    for (std::string_view extension : format->extensions()) {
      EXPECT_EQ(formatForOutputName("picture" + std::string(extension)), format) << extension;
      EXPECT_EQ(formatForOutputName("picture" + upperCase(extension)), format) << extension;
    }
    const std::vector<std::uint8_t> file = format->encode(picture);
    // Checked apart from the choice below: unknown bytes go to JPEG too, so the choice alone would
    // not show that JPEG recognises its own files.
    EXPECT_TRUE(format->recognises(firstBytes(file, kBytesToRecognise))) << format->name();
    EXPECT_EQ(&formatByContent(firstBytes(file, kBytesToRecognise)), format) << format->name();
  }
}

}  // namespace
}  // namespace unveil
