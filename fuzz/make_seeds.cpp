// Writes the seed corpora of the fuzz targets into OUTPUT_FOLDER/<target>/:
// pictures of every kind the readers know, made by the project's encoders and
// the tests' libjpeg fixtures, and inputs of the text and press targets in
// the layout they read.
//
//   make_fuzz_seeds OUTPUT_FOLDER

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "png_format.h"

namespace {

using namespace unveil;
using namespace unveil::testing;

void write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// A text as FuzzInput::text reads it: its length, then its bytes.
void appendText(std::vector<std::uint8_t>& bytes, const std::string& text) {
  bytes.push_back(static_cast<std::uint8_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
}

Picture greyPicture(std::int32_t width, std::int32_t height) {
  std::vector<PackedColor> greys;
  for (std::int32_t grey = 0; grey < 256; ++grey) greys.push_back(packColor(grey, grey, grey));
  Picture picture = Picture::greyPalette(width, height, greys);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x)
      picture.row(y)[x] = static_cast<std::uint8_t>(x * 9 + y);
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const std::filesystem::path folder = argv[1];

  const std::filesystem::path jpeg = folder / "jpeg_reading";
  write(jpeg / "baseline.jpg", jpegFormat().encode(gradientPicture(33, 17)));
  write(jpeg / "grey.jpg", compressFixture(patternFixture(FixtureColour::Grey, 16, 9)));
  write(jpeg / "progressive.jpg",
        compressFixture(patternFixture(FixtureColour::Rgb, 24, 16), true, 80));
  write(jpeg / "cmyk.jpg", compressFixture(patternFixture(FixtureColour::Cmyk, 8, 8)));
  write(jpeg / "ycck.jpg", compressFixture(patternFixture(FixtureColour::Ycck, 8, 8), true));
  write(jpeg / "scans.jpg", scanBomb(FixtureColour::Grey, 16, 16, 40));

  const std::filesystem::path png = folder / "png_reading";
  write(png / "colour.png", encodePng(gradientPicture(19, 7)));
  write(png / "grey.png", encodePng(greyPicture(12, 5)));

  const std::filesystem::path text = folder / "number_text";
  const char* const texts[] = {"255",     "  -007", "$FF",  "0x1F",    "x10",  "$FFFFFFFF",
                               "2.02334", "1e3",    " .5 ", "-1.5E-3", "61.3", "9e499"};
  int index = 0;
  for (const char* field : texts) {
    std::vector<std::uint8_t> bytes = {0x80, 0, 0, static_cast<std::uint8_t>(index)};
    appendText(bytes, field);
    write(text / ("text" + std::to_string(index++)), bytes);
  }

  const std::filesystem::path press = folder / "press";
  const struct {
    const char* name;
    std::uint8_t inversion, curve;
    std::array<const char*, 12> fields;
  } presses[] = {
      {"additive",
       0,
       0,
       {"183", "131", "210", "5", "62", "164", "2.02334", "2.126775", "1.970057", "61.3", "147.26",
        "11.52"}},
      {"multiplicative",
       1,
       1,
       {"230", "220", "200", "40", "50", "60", "2.2", "1", "1e0", "1", "2", "3"}},
      {"zero white", 1, 0, {"0", "255", "255", "0", "0", "0", "2", "2", "2", "1", "1", "1"}},
  };
  for (const auto& seed : presses) {
    std::vector<std::uint8_t> bytes = {seed.inversion, seed.curve, 0};
    for (const char* field : seed.fields) appendText(bytes, field);
    bytes.insert(bytes.end(), {5, 4, 1});
    for (int value = 0; value < 6 * 5 * 3; ++value)
      bytes.push_back(static_cast<std::uint8_t>(value * 37));
    write(press / seed.name, bytes);
  }
  return 0;
}
