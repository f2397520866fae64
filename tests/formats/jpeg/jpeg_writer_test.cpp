/*
 * Checks JPEG output from two sides. JpegWriter, given rows in bands through a ByteSink, must
 * produce the bytes encodeJpeg gives for the whole picture, must refuse bad row counts and
 * layouts, and must leave an earlier file alone when a write fails. The output of encodeJpeg is
 * then split into marker segments and compared with the expected order, payloads and Huffman
 * tables; its quantisation tables are held against libjpeg's at several qualities, and decoded
 * pixels are compared with their source.
 */
#include "jpeg_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <stdexcept>
#include <string>

// clang-format off
// libjpeg needs size_t and FILE declared before its header.
#include <stddef.h>
#include <stdio.h>
#include <jpeglib.h>
// clang-format on

#include "failure.h"
#include "file_io.h"
#include "jpeg_fixtures.h"
#include "picture_codecs.h"
#include "test_files.h"

namespace unveil {
namespace {

enum class Into { Memory, Replacement };

// The datastream of the picture's rows given band rows at a time, grey
// rows as their greys.
std::vector<std::uint8_t> encodeInBands(const Picture& picture, std::int32_t band, Into into,
                                        const testing::TemporaryFolder& folder) {
  const BandLayout layout = withoutPalette(picture.layout());
  std::vector<std::uint8_t> rows(layout.rowBytes(picture.width()) * picture.height());
  // Converts width × height pixels in one run from row(0), so it relies on the picture's rows
  // lying one after another without gaps.
  convertPixels(picture.row(0), picture.layout(), rows.data(), layout,
                static_cast<std::size_t>(picture.width()) * picture.height());
  // Takes the sink by its base type, so memory and file output run through the same calls. The
  // last band holds only the rows left: 17 rows in bands of 7 go as 7, 7 and 3.
  const auto feed = [&](ByteSink& sink) {
    JpegWriter writer(sink, picture.width(), picture.height(), layout, {});
    const std::size_t rowBytes = layout.rowBytes(picture.width());
    for (std::int32_t y = 0; y < picture.height(); y += band) {
      writer.writeRows(rows.data() + static_cast<std::size_t>(y) * rowBytes,
                       std::min(band, picture.height() - y));
      EXPECT_EQ(writer.rowsWritten(), std::min(y + band, picture.height()));
    }
    writer.finish();
  };
  if (into == Into::Memory) {
    MemorySink sink;
    feed(sink);
    return sink.bytes();
  }
  const std::string path = folder / "result.jpg";
  FileReplacement replacement(path);
  feed(replacement);
  // contentsOf reads the path next, so the finished datastream must be committed first.
  replacement.commit();
  return testing::contentsOf(path);
}

TEST(JpegWriter, BandsGiveTheWholePicturesBytes) {
  Picture grey = Picture::greyPalette(33, 17, {0, 0x808080u, 0xFFFFFFu});
  grey.writePixel(5, 5, 0xFFFFFFu);
  grey.writePixel(20, 9, 0x808080u);
  struct Case {
    const char* name;
    Picture picture;
  };
  const Case cases[] = {
      {"direct colour 37 × 23", testing::gradientPicture(37, 23)},
      {"direct colour 300 × 260", testing::gradientPicture(300, 260)},
      // Given as its greys, written as R = G = B.
      {"grey palette 33 × 17", grey},
  };
  testing::TemporaryFolder folder;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> expected = encodeJpeg(c.picture);
    for (const Into into : {Into::Memory, Into::Replacement}) {
      for (const std::int32_t band : {1, 7, 16, c.picture.height()}) {
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole datastreams; the
        // text names the picture, the sink and the band instead.
        EXPECT_TRUE(encodeInBands(c.picture, band, into, folder) == expected)
            << c.name << (into == Into::Memory ? " into memory" : " into a file") << " in bands of "
            << band;
      }
    }
  }
}

TEST(JpegWriter, RefusesRowsItCannotTake) {
  const std::vector<std::uint8_t> rgb(10 * 3 * 4, 128);
  // Shared by the writers of this test, which looks at what the calls throw and not at the bytes
  // that arrive here.
  MemorySink sink;
  JpegWriter tooMany(sink, 10, 3, BandLayout{}, {});
  EXPECT_THROW(tooMany.writeRows(rgb.data(), 4), std::invalid_argument);
  // Layouts that do not suit the writer are refused by the constructor, before a row is given; the
  // default BandLayout{} used around these two is accepted.
  EXPECT_THROW(JpegWriter(sink, 10, 3, BandLayout{3, false, 16, {}}, {}), std::invalid_argument);
  EXPECT_THROW(JpegWriter(sink, 10, 3, BandLayout{3, true, 8, {}}, {}), std::invalid_argument);

  JpegWriter early(sink, 10, 3, BandLayout{}, {});
  early.writeRows(rgb.data(), 2);
  try {
    early.finish();
    ADD_FAILURE() << "finished without the last row";
  } catch (const JpegFailure& failure) {
    EXPECT_EQ(failure.code(), 67);  // JERR_TOO_LITTLE_DATA
  }
  // Broken once, it stays broken.
  EXPECT_THROW(early.writeRows(rgb.data(), 1), JpegFailure);
}

// A full disk part way through: the failure names the file and the reason,
// the earlier file stays as it was and no partial file is left.
TEST(JpegWriter, AFailedWriteLeavesTheEarlierFileIntact) {
  const Picture picture = testing::gradientPicture(300, 260);
  testing::TemporaryFolder folder;
  const std::string path = folder / "result.jpg";
  const std::vector<std::uint8_t> earlier(3000, 0x5A);
  testing::writeFile(path, earlier);

  std::string message;
  {
    // The earlier file is written before the limit applies, and both the limit and the replacement
    // are destroyed before the checks below.
    const testing::FileSizeLimit limit(8192);
    try {
      FileReplacement replacement(path);
      JpegWriter writer(replacement, 300, 260, BandLayout{}, {});
      // The direct colour rows go in as they lie, without the conversion encodeInBands makes, and
      // in one call.
      writer.writeRows(picture.row(0), 260);
      writer.finish();
      replacement.commit();
    } catch (const Failure& failure) {
      message = failure.what();
    }
  }
  EXPECT_EQ(message, "ファイル \"" + path + "\" を作成できません。" + std::strerror(EFBIG));
  EXPECT_EQ(testing::contentsOf(path), earlier);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"result.jpg"});
}

}  // namespace
}  // namespace unveil

// clang-format on

namespace unveil {
namespace {

using testing::MarkerSegment;

// A table as a DHT segment carries it. counts[0] belongs to codes of one bit, and the sum of the
// counts is the size of values, which lists the symbols from the shortest code to the longest.
struct HuffmanTable {
  std::array<std::uint8_t, 16> counts;  // codes of each length 1..16
  std::vector<std::uint8_t> values;
};

// The tables of the JPEG standard's annex K.3 that libjpeg uses unless told
// to optimise: the code counts written out, the symbol orders from libjpeg.
std::map<int, HuffmanTable> standardHuffmanTables() {
  // Nothing is compressed here; the struct is set up only so that libjpeg fills in its default
  // tables. The error manager must be in place before jpeg_create_compress, which reports failures
  // through it, and the input colour space before jpeg_set_defaults, which reads it.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  info.in_color_space = JCS_RGB;
  info.input_components = 3;
  jpeg_set_defaults(&info);
  std::map<int, HuffmanTable> tables;
  // huffval is a fixed array longer than most tables need, so the sum of the counts tells how much
  // of it is in use: 0 + 1 + 5 + 6 × 1 = 12 symbols for the first DC table, 162 for either AC
  // table. The symbols are copied, so they outlive the libjpeg struct.
  const auto take = [](const JHUFF_TBL* table, std::array<std::uint8_t, 16> counts) {
    int total = 0;
    for (std::uint8_t count : counts) total += count;
    return HuffmanTable{counts, std::vector<std::uint8_t>(table->huffval, table->huffval + total)};
  };
  // Class in the high nibble (0 DC, 1 AC), table number in the low one.
  tables[0x00] = take(info.dc_huff_tbl_ptrs[0], {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0});
  tables[0x01] = take(info.dc_huff_tbl_ptrs[1], {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0});
  tables[0x10] =
      take(info.ac_huff_tbl_ptrs[0], {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D});
  tables[0x11] =
      take(info.ac_huff_tbl_ptrs[1], {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77});
  // Frees the tables the pointers above lead to, so it has to come after the last take.
  jpeg_destroy_compress(&info);
  // The symbols come from libjpeg itself, so this checks them against a known order: the first DC
  // table lists 0 to 11 ascending.
  for (int value = 0; value < 12; ++value) {
    if (tables[0x00].values[static_cast<std::size_t>(value)] != value) ADD_FAILURE() << "DC table";
  }
  return tables;
}

// One segment may hold several tables back to back, each an id byte, 16 counts and then as many
// symbols as the counts add up to. A DC table of 12 symbols thus takes 1 + 16 + 12 = 29 bytes, and
// the next id is read right after it.
std::map<int, HuffmanTable> huffmanTablesIn(const MarkerSegment& segment) {
  std::map<int, HuffmanTable> tables;
  std::size_t at = 0;
  while (at < segment.payload.size()) {
    const int id = segment.payload[at++];
    HuffmanTable table{};
    int total = 0;
    for (std::size_t length = 0; length < 16; ++length) {
      table.counts[length] = segment.payload.at(at++);
      total += table.counts[length];
    }
    table.values.assign(segment.payload.begin() + static_cast<std::ptrdiff_t>(at),
                        segment.payload.begin() + static_cast<std::ptrdiff_t>(at) + total);
    at += static_cast<std::size_t>(total);
    tables[id] = table;
  }
  return tables;
}

// SOI, JFIF APP0, quantisation tables, SOF0, Huffman tables, one SOS with its
// data, EOI, and nothing else, the way it is written for every picture.
void expectSavedLayout(const std::vector<std::uint8_t>& jpeg, int width, int height) {
  const std::vector<MarkerSegment> segments = testing::splitMarkers(jpeg);
  std::string order;
  std::map<int, std::vector<std::uint8_t>> quantisation;
  std::map<int, HuffmanTable> huffman;
  for (const MarkerSegment& segment : segments) {
    switch (segment.marker) {
      case 0xD8:
        order += "SOI ";
        break;
      case 0xE0:
        order += "APP0 ";
        // "JFIF\0", version 1.01, density unit 0, density 1:1, no thumbnail
        EXPECT_EQ(segment.payload,
                  (std::vector<std::uint8_t>{'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0}));
        break;
      case 0xDB:
        // Neighbouring DQT segments count as one word in the order, so it does not matter whether
        // the tables share a segment or have one each. DHT is treated likewise below.
        if (order.empty() || order.substr(order.size() - 4) != "DQT ") order += "DQT ";
        // An 8-bit table takes 65 bytes: one with the precision in its high nibble and the table
        // number in its low one, then 64 divisors.
        for (std::size_t at = 0; at < segment.payload.size(); at += 65) {
          EXPECT_EQ(segment.payload[at] >> 4, 0) << "8-bit precision";
          quantisation[segment.payload[at] & 15] = std::vector<std::uint8_t>(
              segment.payload.begin() + static_cast<std::ptrdiff_t>(at) + 1,
              segment.payload.begin() + static_cast<std::ptrdiff_t>(at) + 65);
        }
        break;
      case 0xC0:
        // Sizes are stored high byte first: a width of 300 is 1, 44 and a height of 260 is 1, 4.
        order += "SOF0 ";
        // precision 8, height, width, 3 components: Y 2×2 table 0, Cb and Cr 1×1 table 1
        EXPECT_EQ(
            segment.payload,
            (std::vector<std::uint8_t>{
                8, static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height & 255),
                static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width & 255), 3, 1,
                0x22, 0, 2, 0x11, 1, 3, 0x11, 1}));
        break;
      case 0xC4:
        if (order.substr(order.size() - 4) != "DHT ") order += "DHT ";
        for (auto& [id, table] : huffmanTablesIn(segment)) huffman[id] = table;
        break;
      case 0xDA:
        order += "SOS ";
        // Y with DC 0 / AC 0, Cb and Cr with DC 1 / AC 1, one sequential scan
        EXPECT_EQ(segment.payload,
                  (std::vector<std::uint8_t>{3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0}));
        EXPECT_GT(segment.entropyBytes, 0u);
        break;
      case 0xD9:
        order += "EOI";
        break;
      default:
        // Put into the order in decimal, so a stray comment segment, 0xFE, fails the comparison
        // below as "unexpected(254)".
        order += "unexpected(" + std::to_string(segment.marker) + ") ";
    }
  }
  EXPECT_EQ(order, "SOI APP0 DQT SOF0 DHT SOS EOI");
  ASSERT_EQ(quantisation.size(), 2u);
  for (const auto& [id, table] : quantisation) {
    // At quality 100 libjpeg scales its divisors down to the least it allows, 1, so both tables
    // are all ones.
    EXPECT_EQ(table, std::vector<std::uint8_t>(64, 1)) << "quantisation table " << id;
  }
  const std::map<int, HuffmanTable> standard = standardHuffmanTables();
  // Four tables in the file, together with each of the four standard ones being found, means there
  // are no others. A failed ASSERT leaves only this function; the caller goes on to its next
  // picture.
  ASSERT_EQ(huffman.size(), 4u);
  for (const auto& [id, table] : standard) {
    ASSERT_TRUE(huffman.count(id)) << "Huffman table " << id;
    EXPECT_EQ(huffman[id].counts, table.counts) << "Huffman table " << id;
    EXPECT_EQ(huffman[id].values, table.values) << "Huffman table " << id;
  }
}

TEST(EncodeJpeg, WritesBaselineJfifWithExactlyTheseMarkers) {
  struct Case {
    const char* name;
    Picture picture;
  };
  Picture grey = Picture::greyPalette(33, 17, {0, 0x808080u, 0xFFFFFFu});
  grey.writePixel(5, 5, 0xFFFFFFu);
  const Case cases[] = {
      {"direct colour 37 × 23", testing::gradientPicture(37, 23)},
      {"grey palette 33 × 17", grey},
      {"one pixel", Picture()},
      {"300 × 260", testing::gradientPicture(300, 260)},
  };
  for (const Case& c : cases) {
    // Adds the picture's name to failures reported inside expectSavedLayout, which does not know
    // it.
    SCOPED_TRACE(c.name);
    expectSavedLayout(encodeJpeg(c.picture), c.picture.width(), c.picture.height());
  }
}

TEST(EncodeJpeg, ReloadsWithTheSameSizeAndNearlyTheSamePixels) {
  const Picture source = testing::gradientPicture(50, 30);
  const Picture reloaded = decodeJpeg(encodeJpeg(source));
  ASSERT_EQ(reloaded.width(), 50);
  ASSERT_EQ(reloaded.height(), 30);
  EXPECT_EQ(reloaded.kind(), PictureKind::DirectColour);
  // Keeps the worst channel difference over all 1500 pixels, so a bad result gives one failure
  // instead of one for each pixel.
  int largest = 0;
  for (std::int32_t y = 0; y < 30; ++y) {
    for (std::int32_t x = 0; x < 50; ++x) {
      const Channels a = splitColor(source.readPixel(x, y));
      const Channels b = splitColor(reloaded.readPixel(x, y));
      largest = std::max({largest, std::abs(a.R - b.R), std::abs(a.G - b.G), std::abs(a.B - b.B)});
    }
  }
  // At quality 100 the loss is what 4:2:0 sampling drops of this gradient:
  // a few levels, where a shifted row or a swapped channel costs dozens.
  EXPECT_LE(largest, 6);
}

// Quality changes the quantisation tables, to libjpeg's own for it.
TEST(EncodeJpeg, QualityGivesLibjpegsQuantisationTablesForIt) {
  const Picture picture = testing::gradientPicture(40, 24);
  // Joins the DQT payloads, table numbers included, so the comparison covers the tables and their
  // order but not how they are split into segments.
  const auto quantisationOf = [](const std::vector<std::uint8_t>& jpeg) {
    std::vector<std::uint8_t> tables;
    for (const MarkerSegment& segment : testing::splitMarkers(jpeg)) {
      if (segment.marker == 0xDB)
        tables.insert(tables.end(), segment.payload.begin(), segment.payload.end());
    }
    return tables;
  };
  // 1 and 100 are the ends of the accepted range; 0 and 101, just outside it, must throw below.
  for (const int quality : {1, 50, 95, 100}) {
    const std::vector<std::uint8_t> ours = encodeJpeg(picture, quality);
    const std::vector<std::uint8_t> libjpegs =
        testing::compressFixture(testing::rgbFixtureOf(picture), false, quality);
    EXPECT_EQ(quantisationOf(ours), quantisationOf(libjpegs)) << "quality " << quality;
  }
  for (const int quality : {0, 101}) {
    EXPECT_THROW(encodeJpeg(picture, quality), std::invalid_argument) << "quality " << quality;
  }
}

TEST(EncodeJpeg, GreyPaletteIsSavedAsItsGreys) {
  Picture grey = Picture::greyPalette(16, 16, {0x202020u, 0xC0C0C0u});
  // Changes columns 8 to 15 to the lighter grey. The edge falls between two 8 × 8 blocks, so each
  // brightness block holds a single grey.
  for (std::int32_t x = 8; x < 16; ++x) {
    for (std::int32_t y = 0; y < 16; ++y) grey.writePixel(x, y, 0xC0C0C0u);
  }
  const Picture reloaded = decodeJpeg(encodeJpeg(grey));
  EXPECT_EQ(reloaded.kind(), PictureKind::DirectColour);
  // One column from each half, away from the edge at 8. Flat blocks with divisors of 1 lose little
  // more than rounding, hence the tolerance of one level.
  for (const auto& [x, expected] : {std::pair{2, 0x20}, std::pair{13, 0xC0}}) {
    const Channels read = splitColor(reloaded.readPixel(x, 8));
    EXPECT_NEAR(read.R, expected, 1) << "column " << x;
    EXPECT_NEAR(read.G, expected, 1) << "column " << x;
    EXPECT_NEAR(read.B, expected, 1) << "column " << x;
  }
}

}  // namespace
}  // namespace unveil
