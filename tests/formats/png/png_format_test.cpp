/*
 * Builds PNG files in memory with libpng directly, then checks that the decoder and the row reader
 * give the expected colours, samples and failures. A PngContent describes a file, pngFile lays out
 * its row pointers, and writePng has libpng append the encoded bytes to a vector. The reading
 * tests compare the results with hand-computed values, so they don't depend on the project's own
 * encoder. Other tests go through encodePng or a band-fed writer and compare pixels or whole
 * files. Damaged and oversized files must end in particular failure types.
 */
#include "png_format.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "failure.h"
#include "picture_checks.h"
#include "picture_codecs.h"
#include "png_errors.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// A PNG file as another program could write it: any colour type, depth and
// interlacing, rows given as raw packed bytes.
struct PngContent {
  png_uint_32 width;
  png_uint_32 height;
  // With bitDepth, this decides how rows is packed: samples under 8 bits share bytes from the high
  // bits down, and 16-bit samples are big-endian.
  int colourType;
  int bitDepth;
  // The row length isn't stored; pngFile divides the size by height, so padding bits at the end of
  // each row must be included.
  std::vector<std::uint8_t> rows;  // height rows of equal length
  std::vector<png_color> palette = {};
  // One alpha per palette entry, in palette order. It may be shorter than the palette, and the
  // remaining entries are then opaque.
  std::vector<png_byte> transparency = {};
  int interlace = PNG_INTERLACE_NONE;
  // Only the header and an empty first data chunk, for sizes too large to
  // write.
  bool headerOnly = false;
  // The grey or colour tRNS makes transparent, in the file's depth.
  std::optional<png_color_16> transparentColour = {};
};

// libpng's write callback. The io pointer is the vector that writePng registered, and libpng calls
// this many times for one file, so it must append.
void appendTo(png_structp png, png_bytep data, png_size_t length) {
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + length);
}

// Given explicitly because libpng replaces a null flush function with its default, which would
// treat the io pointer as a FILE*.
void flushNothing(png_structp) {}

// Returns false if libpng reports an error. The row pointers come from the caller so that no
// object with a destructor lives in this function, since the longjmp out of libpng would skip it.
bool writePng(const PngContent& content, std::vector<std::uint8_t>* bytes,
              std::vector<png_bytep>* rowPointers) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng jumps back here on an error and setjmp then returns
  // nonzero. png and info aren't changed after this point, so they are still valid to destroy.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, bytes, appendTo, flushNothing);
  png_set_IHDR(png, info, content.width, content.height, content.bitDepth, content.colourType,
               content.interlace, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Palette and transparency have to be set before png_write_info, which writes the chunks that
  // precede the image data.
  if (!content.palette.empty()) {
    png_set_PLTE(png, info, content.palette.data(), static_cast<int>(content.palette.size()));
  }
  if (!content.transparency.empty()) {
    png_set_tRNS(png, info, content.transparency.data(),
                 static_cast<int>(content.transparency.size()), nullptr);
  }
  if (content.transparentColour) png_set_tRNS(png, info, nullptr, 0, &*content.transparentColour);
  png_write_info(png, info);
  if (content.headerOnly) {
    // Written as a raw chunk, bypassing the image writer, so no row is needed. The file stops
    // here, without an end chunk.
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), nullptr, 0);
  } else {
    png_write_image(png, rowPointers->data());
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return true;
}

// Works on a copy of the rows because libpng takes non-const row pointers. The pointers refer into
// that copy, which must not be resized before writePng returns.
std::vector<std::uint8_t> pngFile(const PngContent& content) {
  std::vector<std::uint8_t> rows = content.rows;
  std::vector<png_bytep> rowPointers;
  if (!content.headerOnly) {
    // For the 3-pixel, 4-bit row {0x10, 0x20} with height 1 this gives 2 bytes: three half-byte
    // indexes and half a byte of padding.
    const std::size_t rowBytes = rows.size() / content.height;
    for (png_uint_32 y = 0; y < content.height; ++y)
      rowPointers.push_back(rows.data() + y * rowBytes);
  }
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(writePng(content, &bytes, &rowPointers)) << "the test's PNG writer failed";
  return bytes;
}

// firstRow holds the expected colours and, through its length, the expected width. Each picture is
// one row high.
struct DecodeCase {
  const char* name;
  PngContent content;
  PictureKind kind;
  std::vector<Channels> firstRow;
};

// Packed cases read from the high bits: 0b10100000 at 1 bit is white, black, white, and the bytes
// 0x10, 0x20 at 4 bits are palette indexes 1, 0, 2. The kind is checked too: grey files, with or
// without alpha, must come back as a grey palette, while a colour palette becomes direct colour.
TEST(PngDecoder, EveryColourTypeGivesEightBitColoursWithoutAlpha) {
  const DecodeCase cases[] = {
      {"8-bit RGB",
       {2, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30, 200, 100, 0}},
       PictureKind::DirectColour,
       {{10, 20, 30}, {200, 100, 0}}},
      // 0x12FF is 18.92 in 8 bits: rounding gives 19 where truncation gives 18.
      // A fully transparent pixel keeps its colour.
      {"16-bit RGBA",
       {2,
        1,
        PNG_COLOR_TYPE_RGB_ALPHA,
        16,
        {0x12, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x80, 0x7F, 0x00, 0x80, 0xFF, 0xFF, 0xFF,
         0xFF}},
       PictureKind::DirectColour,
       {{19, 255, 0}, {128, 0, 255}}},
      {"8-bit grey",
       {3, 1, PNG_COLOR_TYPE_GRAY, 8, {0, 77, 255}},
       PictureKind::GreyPalette,
       {{0, 0, 0}, {77, 77, 77}, {255, 255, 255}}},
      {"8-bit grey with alpha",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 0, 200, 255}},
       PictureKind::GreyPalette,
       {{77, 77, 77}, {200, 200, 200}}},
      {"16-bit grey",
       {2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0xFF, 0xFF, 0xFF}},
       PictureKind::GreyPalette,
       {{19, 19, 19}, {255, 255, 255}}},
      {"1-bit grey",
       {3, 1, PNG_COLOR_TYPE_GRAY, 1, {0b10100000}},
       PictureKind::GreyPalette,
       {{255, 255, 255}, {0, 0, 0}, {255, 255, 255}}},
      {"4-bit palette with transparency",
       {3,
        1,
        PNG_COLOR_TYPE_PALETTE,
        4,
        {0x10, 0x20},
        {{1, 2, 3}, {250, 251, 252}, {9, 8, 7}},
        {0, 128}},
       PictureKind::DirectColour,
       {{250, 251, 252}, {1, 2, 3}, {9, 8, 7}}},
  };
  for (const DecodeCase& c : cases) {
    const Picture picture = decodePng(pngFile(c.content));
    EXPECT_EQ(picture.kind(), c.kind) << c.name;
    // Stops the test on a wrong width, since the loop below indexes firstRow by the picture's own
    // x.
    ASSERT_EQ(picture.width(), static_cast<std::int32_t>(c.firstRow.size())) << c.name;
    ASSERT_EQ(picture.height(), 1) << c.name;
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      const Channels got = splitColor(picture.readPixel(x, 0));
      const Channels& want = c.firstRow[x];
      EXPECT_TRUE(got.R == want.R && got.G == want.G && got.B == want.B)
          << c.name << ", pixel " << x << ": got " << got.R << "," << got.G << "," << got.B;
    }
  }
}

// The passes of an interlaced file cover the whole picture, whether it is
// asked for whole or in bands.
TEST(PngDecoder, ReadsInterlacedFilesWholeOrInBands) {
  const Picture expected = gradient(9, 7);
  PngContent content{9, 7, PNG_COLOR_TYPE_RGB, 8, {}};
  content.interlace = PNG_INTERLACE_ADAM7;
  // Copies just the 9 * 3 pixel bytes of each row, so the file's rows are contiguous whatever
  // follows a row in the Picture.
  for (std::int32_t y = 0; y < 7; ++y) {
    content.rows.insert(content.rows.end(), expected.row(y), expected.row(y) + 9 * 3);
  }
  const std::vector<std::uint8_t> file = pngFile(content);
  EXPECT_TRUE(samePixels(decodePng(file), expected));

  // Seven rows asked for three at a time come as 3, 3 and 1, and then 0 ends the loop. Adam7
  // spreads a row's pixels over several passes, so even the first band depends on data from late
  // in the file.
  const std::unique_ptr<PictureReader> reader = pngFormat().openReader(file);
  Picture banded = Picture::directColour(9, 7);
  std::int32_t y = 0;
  while (const std::int32_t rows = reader->readRows(banded.row(y), 3)) y += rows;
  EXPECT_EQ(y, 7);
  EXPECT_TRUE(samePixels(banded, expected));
}

// A grey or colour made transparent by tRNS, given at the file's depth.
png_color_16 transparentGrey(png_uint_16 grey) {
  // The fields are palette index, red, green, blue, grey; libpng uses the last for grey files and
  // the middle three for RGB.
  return {0, 0, 0, 0, grey};
}
png_color_16 transparentColour(png_uint_16 red, png_uint_16 green, png_uint_16 blue) {
  return {0, red, green, blue, 0};
}

// Rows come with the samples as stored: 16 bits kept (big-endian in the
// file), alpha kept, low-bit grey and palette widened to 8 bits, also from
// an interlaced file; tRNS gives alpha, 0 where it says transparent and the
// maximum elsewhere (a palette's own alphas at 8 bits). The header peeked
// says the same layout, tRNS's alpha included.
TEST(PngReader, SamplesComeAsStored) {
  // samples lists the values of all rows in order, with alpha after the colours of its pixel.
  // 8-bit samples are widened to 16 bits so that one type serves both depths.
  struct Case {
    const char* name;
    PngContent content;
    // The first number counts colour channels without alpha: {3, true, 8} stands for four samples
    // a pixel.
    BandLayout layout;
    std::vector<std::uint16_t> samples;
  };
  PngContent interlaced{3, 2, PNG_COLOR_TYPE_GRAY, 16, {0, 1, 2, 3, 4, 5, 255, 254, 9, 8, 7, 6}};
  interlaced.interlace = PNG_INTERLACE_ADAM7;
  // Low-bit grey is scaled to the full range: 0b11010000 at 2 bits holds 3, 1, 0, which become
  // 255, 85, 0. A tRNS grey of 1 must therefore match before scaling, giving 85 alpha 0. The near
  // misses check exact matching: 0x1235 stays opaque beside a transparent 0x1234, though their
  // high bytes agree, and 10, 20, 31 stays opaque beside 10, 20, 30.
  const Case cases[] = {
      {"16-bit RGBA",
       {1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {0x12, 0x34, 0xFF, 0xFE, 0x00, 0x01, 0x80, 0x00}},
       {3, true, 16, {}},
       {0x1234, 0xFFFE, 0x0001, 0x8000}},
      {"16-bit grey with alpha",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0xAB, 0xCD, 0, 7, 0, 0, 0xFF, 0xFF}},
       {1, true, 16, {}},
       {0xABCD, 7, 0, 0xFFFF}},
      {"8-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 8, {10, 20, 30}}, {3, false, 8, {}}, {10, 20, 30}},
      {"8-bit grey with alpha",
       {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {77, 0, 200, 255}},
       {1, true, 8, {}},
       {77, 0, 200, 255}},
      {"2-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 2, {0b11010000}}, {1, false, 8, {}}, {255, 85}},
      {"palette",
       {1, 1, PNG_COLOR_TYPE_PALETTE, 8, {1}, {{1, 2, 3}, {7, 8, 9}}},
       {3, false, 8, {}},
       {7, 8, 9}},
      {"interlaced 16-bit grey",
       interlaced,
       {1, false, 16, {}},
       {0x0001, 0x0203, 0x0405, 0xFFFE, 0x0908, 0x0706}},
      {"4-bit palette with tRNS",
       {3,
        1,
        PNG_COLOR_TYPE_PALETTE,
        4,
        {0x10, 0x20},
        {{1, 2, 3}, {250, 251, 252}, {9, 8, 7}},
        {0, 128}},
       {3, true, 8, {}},
       {250, 251, 252, 128, 1, 2, 3, 0, 9, 8, 7, 255}},
      {"interlaced palette with tRNS",
       {2,
        2,
        PNG_COLOR_TYPE_PALETTE,
        8,
        {0, 1, 1, 0},
        {{1, 2, 3}, {7, 8, 9}},
        {0},
        PNG_INTERLACE_ADAM7},
       {3, true, 8, {}},
       {1, 2, 3, 0, 7, 8, 9, 255, 7, 8, 9, 255, 1, 2, 3, 0}},
      {"2-bit grey with tRNS",
       {3,
        1,
        PNG_COLOR_TYPE_GRAY,
        2,
        {0b11010000},
        {},
        {},
        PNG_INTERLACE_NONE,
        false,
        transparentGrey(1)},
       {1, true, 8, {}},
       {255, 255, 85, 0, 0, 255}},
      {"8-bit grey with tRNS",
       {2,
        1,
        PNG_COLOR_TYPE_GRAY,
        8,
        {77, 78},
        {},
        {},
        PNG_INTERLACE_NONE,
        false,
        transparentGrey(77)},
       {1, true, 8, {}},
       {77, 0, 78, 255}},
      {"16-bit grey with tRNS",
       {2,
        1,
        PNG_COLOR_TYPE_GRAY,
        16,
        {0x12, 0x35, 0x12, 0x34},
        {},
        {},
        PNG_INTERLACE_NONE,
        false,
        transparentGrey(0x1234)},
       {1, true, 16, {}},
       {0x1235, 0xFFFF, 0x1234, 0}},
      {"8-bit RGB with tRNS",
       {2,
        1,
        PNG_COLOR_TYPE_RGB,
        8,
        {10, 20, 30, 10, 20, 31},
        {},
        {},
        PNG_INTERLACE_NONE,
        false,
        transparentColour(10, 20, 30)},
       {3, true, 8, {}},
       {10, 20, 30, 0, 10, 20, 31, 255}},
      {"16-bit RGB with tRNS",
       {2,
        1,
        PNG_COLOR_TYPE_RGB,
        16,
        {0, 10, 0, 20, 0, 30, 1, 10, 0, 20, 0, 30},
        {},
        {},
        PNG_INTERLACE_NONE,
        false,
        transparentColour(10, 20, 30)},
       {3, true, 16, {}},
       {10, 20, 30, 0, 0x010A, 20, 30, 0xFFFF}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> file = pngFile(c.content);
    const std::unique_ptr<PictureReader> reader = pngFormat().openReader(file);
    EXPECT_EQ(reader->layout(), c.layout) << c.name;
    const std::optional<PictureHeader> header = pngFormat().peekHeader(file);
    ASSERT_TRUE(header) << c.name;
    EXPECT_EQ(header->layout, c.layout) << c.name;
    // Sized from the reader's own rowBytes, so the buffer fits what the reader writes even if its
    // layout is wrong.
    std::vector<std::uint8_t> rows(reader->rowBytes() * c.content.height);
    // A row at a time.
    std::size_t at = 0;
    while (reader->readRows(rows.data() + at, 1) == 1) at += reader->rowBytes();
    std::vector<std::uint16_t> samples(c.samples.size());
    for (std::size_t index = 0; index < samples.size(); ++index) {
      if (c.layout.bits == 8) {
        samples[index] = rows[index];
      } else {
        // The reader's 16-bit samples are expected in the machine's byte order, unlike the file's.
        // memcpy reads them without assuming that the byte buffer is aligned.
        std::memcpy(&samples[index], rows.data() + 2 * index, 2);
      }
    }
    EXPECT_EQ(samples, c.samples) << c.name;
  }
}

// Checks the kind as well as the pixels: a grey palette written as RGB would show the same colours
// but come back as direct colour.
TEST(PngFormat, WrittenFilesReadBackPixelForPixel) {
  const Picture colour = gradient(37, 23);
  const Picture colourAgain = decodePng(encodePng(colour));
  EXPECT_EQ(colourAgain.kind(), PictureKind::DirectColour);
  EXPECT_TRUE(samePixels(colourAgain, colour));

  const Picture grey = greyPatternPicture(11, 5);
  const Picture greyAgain = decodePng(encodePng(grey));
  EXPECT_EQ(greyAgain.kind(), PictureKind::GreyPalette);
  EXPECT_TRUE(samePixels(greyAgain, grey));
}

// The image data is compressed on two threads and in bands; the file must
// depend on the pixels alone.
TEST(PngFormat, TheFileDependsOnThePixelsNotOnTheBandsOrTheThreads) {
  // Random-looking pixels, several megabytes of image data: several chunks.
  Picture picture = Picture::directColour(1200, 700);
  // A linear congruential generator with a fixed start, so each run gives the same pixels.
  // Unsigned overflow wraps by definition, and the top byte is taken because the low bits of such
  // a generator repeat after short periods. The picture holds 1200 * 3 * 700 = 2,520,000 bytes.
  std::uint32_t state = 1;
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    for (std::int32_t x = 0; x < picture.width() * 3; ++x) {
      state = state * 1664525u + 1013904223u;
      picture.row(y)[x] = static_cast<std::uint8_t>(state >> 24);
    }
  }
  const std::vector<std::uint8_t> whole = encodePng(picture);
  EXPECT_TRUE(samePixels(decodePng(whole), picture));
  for (const std::int32_t band : {1, 7, 64}) {
    MemorySink bytes;
    const std::unique_ptr<PictureWriter> writer =
        pngFormat().openWriter(bytes, picture.width(), picture.height(), picture.layout(), {});
    for (std::int32_t y = 0; y < picture.height(); y += band) {
      // The last band may be short: with 64 rows a band, ten bands cover 640 rows and the eleventh
      // has 60.
      writer->writeRows(picture.row(y), std::min(band, picture.height() - y));
    }
    // The bytes are compared only after finish, which completes the file.
    writer->finish();
    EXPECT_EQ(bytes.bytes(), whole) << "bands of " << band << " rows";
  }
}

// Only PngFailure is caught, so a failure of another type escapes and fails the test.
TEST(PngDecoder, DamagedFilesFailWithLibpngsReason) {
  const std::vector<std::uint8_t> whole = encodePng(gradient(40, 40));
  std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + whole.size() / 2);
  std::vector<std::uint8_t> badHeaderCrc = whole;
  // The CRC follows 8 bytes of signature, 8 of chunk length and type, and 13 of header data, so
  // its first byte is at offset 29. Flipping every bit guarantees a different value.
  badHeaderCrc[8 + 8 + 13] ^= 0xFF;  // the IHDR chunk's CRC
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {{"truncated", truncated}, {"header CRC", badHeaderCrc}};
  for (const auto& c : cases) {
    try {
      decodePng(c.bytes);
      ADD_FAILURE() << c.name << ": decoded";
    } catch (const PngFailure& failure) {
      const std::string message = failure.what();
      // rfind from position 0 can match only at the start, so this tests for the prefix. The next
      // check requires text after it, which is libpng's own reason.
      EXPECT_EQ(message.rfind("PNG エラー: ", 0), 0u) << c.name << ": " << message;
      EXPECT_GT(message.size(), std::string("PNG エラー: ").size()) << c.name << ": no reason";
    }
  }
}

// The rows would take 100000 * 100000 * 3 bytes, about 30 GB, so the refusal has to come from the
// header's dimensions. The data chunk is empty, so a decoder that went on to the pixels would find
// none, and the test accepts only PictureTooLargeFailure.
TEST(PngDecoder, RefusesAPictureTooLargeBeforeReadingItsPixels) {
  PngContent content{100000, 100000, PNG_COLOR_TYPE_RGB, 8, {}};
  content.headerOnly = true;
  EXPECT_THROW(decodePng(pngFile(content)), PictureTooLargeFailure);
}

}  // namespace
}  // namespace unveil
