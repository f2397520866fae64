// What every registered format must do, one row per format: the layouts its
// writer stores come back from its reader (exactly, or close for a lossy
// format), its files are recognised by their first bytes, it keeps the
// metadata kinds it says it writes, and a header claiming a picture past the
// limit is refused before anything is allocated for it. A new format adds
// its row; a registered format without one fails.

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "failure.h"
#include "format_registry.h"
#include "jpeg_fixtures.h"
#include "metadata_fixtures.h"
#include "peak_memory.h"
#include "picture_format.h"
#include "test_pictures.h"

namespace unveil {
namespace {

using namespace unveil::testing;

struct ConformanceRow {
  // Looked up among the registered formats, so it must equal the format's name() exactly.
  std::string_view name;
  // How every file it writes begins.
  std::vector<std::vector<std::uint8_t>> signatures;
  // Decides whether the samples read back must equal those written or only come close.
  bool lossy = false;
  // Every layout its writer stores (grey or colour, alpha, depth).
  std::vector<BandLayout> storedLayouts;
  // Checked both ways: the format must say it writes these kinds and no others.
  std::vector<MetadataKind> kindsWritten;
  // A file of the format whose header gives side × side pixels; its pixel
  // data may be short or missing.
  std::function<std::vector<std::uint8_t>(std::uint16_t side)> withSquareHeader;
};

// The bytes are widened before the shift, because a byte of 0x80 or more moved up 24 places as an
// int would reach the sign bit.
std::uint32_t bigEndian32(const std::uint8_t* bytes) {
  return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
         std::uint32_t{bytes[2]} << 8 | bytes[3];
}

// Writes the highest byte first: 300 in two bytes is 01 2C, in four 00 00 01 2C. bytes runs from 1
// to 4, and the caller makes sure there is room.
void putBigEndian(std::uint8_t* at, std::uint32_t value, int bytes) {
  for (int index = 0; index < bytes; ++index)
    at[index] = static_cast<std::uint8_t>(value >> (8 * (bytes - 1 - index)));
}

// An unknown name fails the test and gives an empty vector. The functions below index into the
// result straight away, so the names they pass must be registered.
std::vector<std::uint8_t> smallFile(std::string_view name) {
  for (const PictureFormat* format : pictureFormats()) {
    if (format->name() == name) return format->encode(gradient(16, 16));
  }
  ADD_FAILURE() << "no format " << name;
  return {};
}

// The frame header's sides (SOF0: marker, length, precision, height, width).
std::vector<std::uint8_t> jpegWithSquareHeader(std::uint16_t side) {
  std::vector<std::uint8_t> jpeg = smallFile("JPEG");
  // Two bytes of marker, two of length and one of precision put the height at 5 and the width at
  // 7, each 16 bits wide.
  const std::size_t frame = markerOffset(jpeg, 0xC0);
  putBigEndian(&jpeg[frame + 5], side, 2);
  putBigEndian(&jpeg[frame + 7], side, 2);
  return jpeg;
}

// IHDR's width and height after the signature, with the chunk's CRC made
// again.
std::vector<std::uint8_t> pngWithSquareHeader(std::uint16_t side) {
  std::vector<std::uint8_t> png = smallFile("PNG");
  // The chunk's type follows 8 bytes of signature and 4 of length. The width starts 4 bytes after
  // it and the height 8.
  constexpr std::size_t kHeaderType = 12;
  putBigEndian(&png[kHeaderType + 4], side, 4);
  putBigEndian(&png[kHeaderType + 8], side, 4);
  // The CRC covers the type's 4 bytes and the 13 of data, not the length. With the old one a
  // reader could refuse the file for its checksum, and the test would not show what the size does.
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &png[kHeaderType], 4 + 13));
  putBigEndian(&png[kHeaderType + 4 + 13], crc, 4);
  // Confirms the fixed offsets: the length ahead of the type must be the 13 bytes of an IHDR.
  EXPECT_EQ(bigEndian32(&png[kHeaderType - 4]), 13u);
  return png;
}

// ImageWidth and ImageLength in the first directory of a little-endian
// classic TIFF, whichever of SHORT and LONG they are.
std::vector<std::uint8_t> tiffWithSquareHeader(std::uint16_t side) {
  std::vector<std::uint8_t> tiff = smallFile("TIFF");
  // Goes from the last byte to the first, so 2C 01 reads as 0x012C, which is 300.
  const auto little = [&](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int index = bytes - 1; index >= 0; --index) value = value << 8 | tiff[at + index];
    return value;
  };
  // little() suits only this byte order; a file beginning with 'M' would be misread from here on.
  EXPECT_EQ(tiff[0], 'I');
  const std::size_t directory = little(4, 4);
  const std::uint32_t entries = little(directory, 2);
  for (std::uint32_t entry = 0; entry < entries; ++entry) {
    // A directory is a 2-byte count and then entries of 12 bytes, so the third entry starts at 2 +
    // 24 = 26. Within an entry the tag is at 0, the type at 2 and the value at 8.
    const std::size_t at = directory + 2 + 12 * entry;
    const std::uint32_t tag = little(at, 2);
    if (tag != 256 && tag != 257) continue;
    // Type 3 is SHORT, whose value fills only the first 2 bytes of the field. Otherwise all 4 are
    // written, the upper two as zeros: 60000 becomes 60 EA 00 00.
    const int bytes = little(at + 2, 2) == 3 ? 2 : 4;
    for (int index = 0; index < bytes; ++index)
      tiff[at + 8 + index] = static_cast<std::uint8_t>(index < 2 ? side >> (8 * index) : 0);
  }
  return tiff;
}

// The fields are colour channels, alpha, bits and palette, here empty. EveryStoredLayoutComesBack
// holds each row's list against this one.
const std::vector<BandLayout> kEveryLayoutTo16BitsWithAlpha = {
    {1, false, 8, {}},  {1, true, 8, {}},  {3, false, 8, {}},  {3, true, 8, {}},
    {1, false, 16, {}}, {1, true, 16, {}}, {3, false, 16, {}}, {3, true, 16, {}},
};

std::vector<ConformanceRow> conformanceRows() {
  using enum MetadataKind;
  return {
      {"JPEG",
       {{0xFF, 0xD8}},
       true,
       {{1, false, 8, {}}, {3, false, 8, {}}},
       {Exif, Xmp, ExtendedXmp, IccProfile, Iptc, Comment},
       jpegWithSquareHeader},
      {"PNG",
       {{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}},
       false,
       kEveryLayoutTo16BitsWithAlpha,
       {Exif, Xmp, IccProfile, Text, UnicodeText},
       pngWithSquareHeader},
      {"TIFF",
       {{'I', 'I', 42, 0}, {'M', 'M', 0, 42}, {'I', 'I', 43, 0}, {'M', 'M', 0, 43}},
       false,
       kEveryLayoutTo16BitsWithAlpha,
       {Exif, Xmp, Iptc, IccProfile},
       tiffWithSquareHeader},
  };
}

// Gives nullptr for a name the registry lacks. The first test reports that, and the later ones
// skip the row.
const PictureFormat* registered(std::string_view name) {
  for (const PictureFormat* format : pictureFormats()) {
    if (format->name() == name) return format;
  }
  return nullptr;
}

TEST(FormatConformance, EveryRegisteredFormatHasItsRow) {
  // The views outlive the rows they come from, because the names are string literals.
  std::vector<std::string_view> rows;
  for (const ConformanceRow& row : conformanceRows()) {
    EXPECT_NE(registered(row.name), nullptr) << row.name << " has a row but no registry entry";
    rows.push_back(row.name);
  }
  for (const PictureFormat* format : pictureFormats()) {
    // Exactly one: with none the format would go untested, and with two it would be unclear which
    // row holds.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), format->name()), 1)
        << format->name() << " needs one row here";
  }
}

// A smooth gradient of the layout's samples (below 62300 of 65535, so none
// wraps), alpha falling across the rows.
std::vector<std::uint8_t> layoutGradient(const BandLayout& layout, std::int32_t width,
                                         std::int32_t height) {
  std::vector<std::uint8_t> rows(layout.rowBytes(width) * static_cast<std::size_t>(height));
  const std::size_t samples = layout.samplesPerPixel();
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      for (std::size_t sample = 0; sample < samples; ++sample) {
        // Alpha is the sample after the colour channels. At 23 × 17 pixels the highest colour
        // value is 22 * 1500 + 16 * 700 + 2 * 9000 = 62200 and the lowest alpha 65535 - 16 * 2000
        // = 33535. A larger picture needs these steps checked again.
        const std::uint32_t value = sample == static_cast<std::size_t>(layout.colourChannels)
                                        ? 65535 - 2000 * static_cast<std::uint32_t>(y)
                                        : static_cast<std::uint32_t>(x) * 1500 +
                                              static_cast<std::uint32_t>(y) * 700 +
                                              static_cast<std::uint32_t>(sample) * 9000;
        // Counts samples, not bytes, so a 16-bit sample lies at twice this index.
        const std::size_t index = (static_cast<std::size_t>(y) * width + x) * samples + sample;
        if (layout.bits == 16) {
          std::uint16_t deep = static_cast<std::uint16_t>(value);
          // Copied as two bytes in the machine's own order, since rows is a vector of bytes.
          std::copy_n(reinterpret_cast<const std::uint8_t*>(&deep), 2, &rows[2 * index]);
        } else {
          // Keeps the upper byte, so both depths show the same gradient: 62200 becomes 242.
          rows[index] = static_cast<std::uint8_t>(value >> 8);
        }
      }
    }
  }
  return rows;
}

// Each pixel's colour channels at 8 bits, as R, G, B (a grey three times,
// a palette's index as its grey).
std::vector<int> eightBitColours(const std::vector<std::uint8_t>& rows, const BandLayout& layout,
                                 std::size_t pixels) {
  // The target differs from the source in depth, alpha and palette but keeps its number of colour
  // channels, which the loop below evens out.
  BandLayout eight = layout;
  eight.bits = 8;
  eight.alpha = false;
  eight.palette.clear();
  // All the pixels are converted as one long row, so no row boundaries matter here.
  std::vector<std::uint8_t> converted(eight.rowBytes(static_cast<std::int32_t>(pixels)));
  convertPixels(rows.data(), layout, converted.data(), eight, pixels);
  std::vector<int> colours;
  // Every pixel gives three numbers whatever its layout, so two results of the same pixel count
  // can be compared index by index, even if one is grey and the other colour.
  for (std::size_t pixel = 0; pixel < pixels; ++pixel) {
    for (int channel = 0; channel < 3; ++channel)
      colours.push_back(
          converted[pixel * eight.colourChannels + (eight.colourChannels == 1 ? 0 : channel)]);
  }
  return colours;
}

TEST(FormatConformance, EveryStoredLayoutComesBack) {
  constexpr std::int32_t kWidth = 23;
  constexpr std::int32_t kHeight = 17;
  for (const ConformanceRow& row : conformanceRows()) {
    const PictureFormat* format = registered(row.name);
    if (format == nullptr) continue;
    EXPECT_EQ(format->lossy(), row.lossy) << row.name;
    for (const BandLayout& layout : kEveryLayoutTo16BitsWithAlpha) {
      // The format's own answers decide which layouts the row must list: once if the depth fits
      // and any alpha is stored, otherwise not at all. A JPEG row with a 16-bit layout would fail
      // here.
      const bool stored =
          layout.bits <= format->deepestBits() && (!layout.alpha || format->storesAlpha());
      EXPECT_EQ(std::count(row.storedLayouts.begin(), row.storedLayouts.end(), layout),
                stored ? 1 : 0)
          << row.name << ": the row and deepestBits/storesAlpha disagree on "
          << layout.colourChannels << " channels, " << layout.bits << " bits, alpha "
          << layout.alpha;
    }
    for (const BandLayout& layout : row.storedLayouts) {
      const std::string name =
          std::string(row.name) + ", " + std::to_string(layout.colourChannels) + " channels, " +
          std::to_string(layout.bits) + " bits" + (layout.alpha ? ", alpha" : "");
      const std::vector<std::uint8_t> rows = layoutGradient(layout, kWidth, kHeight);
      // Declared before the writer, which writes into it, so that it is destroyed after it.
      MemorySink file;
      const std::unique_ptr<PictureWriter> writer =
          format->openWriter(file, kWidth, kHeight, layout, {});
      writer->writeRows(rows.data(), kHeight);
      // The file is complete only after this call, so its bytes are taken afterwards.
      writer->finish();
      const std::unique_ptr<PictureReader> reader = format->openReader(file.bytes());
      // Ends the test at once, since the buffer and the comparisons below count on these sides.
      ASSERT_EQ(reader->width(), kWidth) << name;
      ASSERT_EQ(reader->height(), kHeight) << name;
      std::vector<std::uint8_t> read(reader->rowBytes() * kHeight);
      EXPECT_EQ(reader->readRows(read.data(), kHeight), kHeight) << name;
      if (!row.lossy) {
        // The layout must match as well as the bytes: a grey that came back as colour would be a
        // failure.
        EXPECT_EQ(reader->layout(), layout) << name;
        EXPECT_EQ(read, rows) << name;
        continue;
      }
      const std::size_t pixels = static_cast<std::size_t>(kWidth) * kHeight;
      // A lossy reader may hand back another layout than was written, so both sides are brought to
      // 8-bit R, G, B first. Alpha is left out of the comparison.
      const std::vector<int> expected = eightBitColours(rows, layout, pixels);
      const std::vector<int> got = eightBitColours(read, reader->layout(), pixels);
      int largest = 0;
      for (std::size_t index = 0; index < expected.size(); ++index)
        largest = std::max(largest, std::abs(expected[index] - got[index]));
      // The bound holds for the single worst channel of all pixels, not for an average.
      EXPECT_LE(largest, 16) << name << ": the largest difference of a channel";
    }
  }
}

TEST(FormatConformance, FilesAreRecognisedByTheirFirstBytes) {
  for (const ConformanceRow& row : conformanceRows()) {
    const PictureFormat* format = registered(row.name);
    if (format == nullptr) continue;
    for (const std::vector<std::uint8_t>& signature : row.signatures) {
      std::vector<std::uint8_t> first = signature;
      // Zeros fill the rest, so the signature alone must be enough.
      first.resize(kBytesToRecognise, 0);
      EXPECT_TRUE(format->recognises(first)) << row.name;
      // The addresses are compared: the lookup must give the registered object itself, not merely
      // one of the same name.
      EXPECT_EQ(&formatByContent(first), format) << row.name;
      // The last byte is cut off and nothing put in its place, so FF alone must not pass for a
      // JPEG. This also hands recognises() a span shorter than it looks for.
      EXPECT_FALSE(format->recognises(std::span(signature).first(signature.size() - 1)))
          << row.name << ": recognised from less than its signature";
    }
    const std::vector<std::uint8_t> file = format->encode(gradient(9, 7));
    EXPECT_TRUE(std::any_of(row.signatures.begin(), row.signatures.end(),
                            [&](const std::vector<std::uint8_t>& signature) {
                              return std::equal(signature.begin(), signature.end(), file.begin());
                            }))
        << row.name << ": a file it writes begins with none of its signatures";
    // A file may be shorter than kBytesToRecognise, and first() must not be asked for more than
    // there is.
    const std::span<const std::uint8_t> first =
        std::span(file).first(std::min(file.size(), kBytesToRecognise));
    // If two formats took the same file, its bytes alone would not settle which one reads it.
    for (const PictureFormat* other : pictureFormats()) {
      if (other == format) continue;
      EXPECT_FALSE(other->recognises(first)) << other->name() << " takes " << row.name;
    }
  }
}

// One item of each kind with content its readers accept.
std::vector<MetadataItem> oneItemOfEachKind() {
  const auto bytesOf = [](std::string_view text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  };
  using enum MetadataKind;
  // The third field is the keyword that PNG's text chunks carry; the other kinds leave it empty.
  // In the IPTC item, 00 02 is the length of the two bytes that end it.
  return {
      {Exif, cameraExif(16, 12, false), "", {}},
      {Xmp, bytesOf(kFixtureXmp), "", {}},
      {IccProfile, fixtureProfile(FixtureProfile::Srgb), "", {}},
      // IPTC-IIM: the record version, dataset 2:00.
      {Iptc, {0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x04}, "", {}},
      {Comment, bytesOf("A quiet harbour"), "", {}},
      {Text, bytesOf("Fog over the harbour"), "Title", {}},
      {UnicodeText, bytesOf("霧の港"), "Description", {}},
  };
}

TEST(FormatConformance, TheMetadataKindsItWritesComeBack) {
  for (const ConformanceRow& row : conformanceRows()) {
    const PictureFormat* format = registered(row.name);
    if (format == nullptr) continue;
    // Counts through the enum by value, taking UnicodeText as the last kind. One added after it
    // would go unchecked until this bound moves.
    for (int kind = 0; kind <= static_cast<int>(MetadataKind::UnicodeText); ++kind) {
      const auto metadataKind = static_cast<MetadataKind>(kind);
      EXPECT_EQ(format->writes(metadataKind),
                std::count(row.kindsWritten.begin(), row.kindsWritten.end(), metadataKind) == 1)
          << row.name << ", " << metadataKindName(metadataKind);
    }
    PictureMetadata metadata;
    // Every item is offered to every format, so encode must pass over the kinds it does not write
    // rather than fail.
    metadata.items = oneItemOfEachKind();
    const std::vector<std::uint8_t> file = format->encode(gradient(16, 12), metadata);
    // The reader is a temporary that lasts to the end of this statement, so the metadata is copied
    // out; file stays alive throughout.
    const PictureMetadata read = format->openReader(file)->metadata();
    for (const MetadataItem& item : metadata.items) {
      // Only presence is compared here, not the content of the items.
      EXPECT_EQ(read.find(item.kind) != nullptr, format->writes(item.kind))
          << row.name << ", " << metadataKindName(item.kind);
    }
  }
}

// A header of 60000 × 60000 pixels (3.6 gigapixels, past every machine's
// limit) in a file of a few hundred bytes: the reader and the peek refuse
// it from the header, before the picture's memory is taken.
TEST(FormatConformance, AnOversizedHeaderIsRefusedBeforeAllocating) {
  // Fits the 16-bit sides of a JPEG header, while the product, 3600000000, is more than a signed
  // 32-bit number holds.
  constexpr std::uint16_t kSide = 60000;
  for (const ConformanceRow& row : conformanceRows()) {
    const PictureFormat* format = registered(row.name);
    if (format == nullptr) continue;
    const std::vector<std::uint8_t> file = row.withSquareHeader(kSide);
    EXPECT_THROW(format->openReader(file), PictureTooLargeFailure) << row.name;
    // Where the reader throws, the peek must answer with no header.
    EXPECT_FALSE(format->peekHeader(file)) << row.name;
    // The same patch with a side that fits must open, which shows that the size, not a damaged
    // file, caused the refusal. The pixel data is still that of 16 × 16, so no rows are read.
    const std::vector<std::uint8_t> fitting = row.withSquareHeader(300);
    ASSERT_NO_THROW(format->openReader(fitting)) << row.name << ": the header was not patched";
    // AddressSanitizer takes memory of its own, which would blur the measurement.
    if (kUnderAddressSanitizer) continue;
    const int growth = peakGrowthMibOf([&] {
      try {
        format->openReader(file);
        // A reader that opens ends the measured process with 254, which counts as growth and
        // breaks the bound below.
        _exit(254);
      } catch (const PictureTooLargeFailure&) {
      }
    });
    // At three bytes a pixel the picture would take 10.8 billion bytes, so 8 MiB leaves room for a
    // reader's small buffers but not for the picture.
    EXPECT_LT(growth, 8) << row.name << ": MiB taken (254: the reader opened)";
  }
}

}  // namespace
}  // namespace unveil
