#include "tiff_format.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "band_rows.h"
#include "file_io.h"
#include "photoshop_resources.h"
#include "picture_codecs.h"
#include "test_files.h"
#include "tiff_fixtures.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// A TIFF file as another program could write it, through libtiff itself.
struct TiffContent {
  std::uint16_t photometric = PHOTOMETRIC_RGB;
  std::uint16_t bits = 8;
  std::uint16_t samplesPerPixel = 3;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t compression = COMPRESSION_NONE;
  std::vector<std::uint16_t> extraSamples = {};
  bool tiled = false;
  std::uint32_t tile = 16;  // pixels a side, when tiled
};

constexpr std::uint32_t kWidth = 37;
constexpr std::uint32_t kHeight = 21;

// The sample of a pixel's channel, in range for the depth.
std::uint16_t sampleAt(std::uint32_t x, std::uint32_t y, std::uint32_t channel,
                       std::uint16_t bits) {
  const std::uint32_t value = x * 1031 + y * 7937 + channel * 20011;
  return static_cast<std::uint16_t>(bits == 16 ? value % 65536 : value % 256);
}

// The samples of rows top … top + rows − 1, columns left … left + columns
// − 1, interleaved, as libtiff's bytes.
std::vector<std::uint8_t> bytesOf(const TiffContent& content, std::uint32_t left, std::uint32_t top,
                                  std::uint32_t columns, std::uint32_t rows) {
  std::vector<std::uint8_t> bytes;
  if (content.bits < 8) {
    // Blank packed samples, enough for the refusal.
    return std::vector<std::uint8_t>(
        (columns * content.samplesPerPixel * content.bits + 7) / 8 * rows, 0);
  }
  for (std::uint32_t y = top; y < top + rows; ++y) {
    for (std::uint32_t x = left; x < left + columns; ++x) {
      for (std::uint32_t channel = 0; channel < content.samplesPerPixel; ++channel) {
        const std::uint16_t sample =
            x < kWidth && y < kHeight ? sampleAt(x, y, channel, content.bits) : 0;
        if (content.bits == 16) {
          const auto* pair = reinterpret_cast<const std::uint8_t*>(&sample);
          bytes.insert(bytes.end(), pair, pair + 2);
        } else {
          bytes.insert(bytes.end(), content.bits / 8, static_cast<std::uint8_t>(sample));
        }
      }
    }
  }
  return bytes;
}

void writeTiff(const std::string& path, const TiffContent& content) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, content.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, content.samplesPerPixel);
  TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, content.sampleFormat);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, content.photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, content.planar);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, content.compression);
  TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 300.0);
  TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 150.0);
  TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
  if (!content.extraSamples.empty()) {
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES,
                 static_cast<std::uint16_t>(content.extraSamples.size()),
                 content.extraSamples.data());
  }
  if (content.photometric == PHOTOMETRIC_PALETTE) {
    std::vector<std::uint16_t> map(256, 0);
    TIFFSetField(tiff, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
  }
  if (content.tiled) {
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, content.tile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, content.tile);
    for (std::uint32_t y = 0; y < kHeight; y += content.tile) {
      for (std::uint32_t x = 0; x < kWidth; x += content.tile) {
        std::vector<std::uint8_t> tile = bytesOf(content, x, y, content.tile, content.tile);
        ASSERT_GE(TIFFWriteTile(tiff, tile.data(), x, y, 0, 0), 0);
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 5u);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      std::vector<std::uint8_t> row = bytesOf(content, 0, y, kWidth, 1);
      ASSERT_GE(TIFFWriteScanline(tiff, row.data(), y, 0), 0);
    }
  }
  TIFFClose(tiff);
}

TEST(TiffReader, ReadsEveryKindInStripsAndTilesInEveryCompression) {
  struct Case {
    const char* name;
    TiffContent content;
    BandLayout layout;
  };
  const Case cases[] = {
      {"8-bit grey, strips, uncompressed", {PHOTOMETRIC_MINISBLACK, 8, 1}, {1, false, 8, {}}},
      {"16-bit grey, strips, LZW",
       {PHOTOMETRIC_MINISBLACK, 16, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, COMPRESSION_LZW},
       {1, false, 16, {}}},
      {"8-bit grey and alpha, tiles, PackBits",
       {PHOTOMETRIC_MINISBLACK,
        8,
        2,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_PACKBITS,
        {EXTRASAMPLE_UNASSALPHA},
        true},
       {1, true, 8, {}}},
      {"16-bit RGB, tiles, Deflate",
       {PHOTOMETRIC_RGB,
        16,
        3,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_ADOBE_DEFLATE,
        {},
        true},
       {3, false, 16, {}}},
      {"8-bit RGBA, strips, Deflate",
       {PHOTOMETRIC_RGB,
        8,
        4,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_ADOBE_DEFLATE,
        {EXTRASAMPLE_UNASSALPHA}},
       {3, true, 8, {}}},
      {"16-bit RGB and an unspecified extra sample, strips, LZW",
       {PHOTOMETRIC_RGB,
        16,
        4,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_LZW,
        {EXTRASAMPLE_UNSPECIFIED}},
       {3, true, 16, {}, BandLayout::ExtraSample::Unspecified}},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    const std::string path = folder / "in.tif";
    writeTiff(path, c.content);
    const std::vector<std::uint8_t> file = contentsOf(path);
    ASSERT_TRUE(tiffFormat().recognises(file)) << c.name;
    const std::unique_ptr<PictureReader> reader = readerOfFile(tiffFormat(), path);
    EXPECT_EQ(reader->layout(), c.layout) << c.name;
    ASSERT_EQ(reader->width(), static_cast<std::int32_t>(kWidth)) << c.name;
    EXPECT_EQ(reader->metadata().density, (PixelDensity{PixelDensity::Unit::Centimetre, 300, 150}))
        << c.name;
    // In bands that straddle the strips and the rows of tiles.
    std::vector<std::uint8_t> bytes(reader->rowBytes() * kHeight);
    std::size_t rows = 0;
    while (const std::int32_t read = reader->readRows(bytes.data() + rows * reader->rowBytes(), 7))
      rows += static_cast<std::size_t>(read);
    ASSERT_EQ(rows, kHeight) << c.name;
    const std::vector<std::uint16_t> samples = samplesOfRows(bytes, c.layout);
    std::size_t mismatches = 0;
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        for (std::uint32_t channel = 0; channel < c.layout.samplesPerPixel(); ++channel) {
          const std::size_t index = (y * kWidth + x) * c.layout.samplesPerPixel() + channel;
          if (samples[index] != sampleAt(x, y, channel, c.layout.bits)) ++mismatches;
        }
      }
    }
    EXPECT_EQ(mismatches, 0u) << c.name;
  }
}

TEST(TiffReader, RefusesWhatItCannotReadNamingWhatItFound) {
  struct Case {
    TiffContent content;
    const char* found;
  };
  const Case cases[] = {
      {{PHOTOMETRIC_SEPARATED, 8, 4}, "a CMYK (separated) picture"},
      {{PHOTOMETRIC_PALETTE, 8, 1}, "a palette picture"},
      {{PHOTOMETRIC_MINISWHITE, 8, 1}, "a min-is-white grey picture"},
      {{PHOTOMETRIC_RGB, 32, 3, SAMPLEFORMAT_IEEEFP}, "floating-point samples"},
      {{PHOTOMETRIC_RGB, 32, 3}, "32-bit samples"},
      {{PHOTOMETRIC_MINISBLACK, 4, 1}, "4-bit samples"},
      {{PHOTOMETRIC_YCBCR, 8, 3}, "a YCbCr picture that is not JPEG-compressed"},
      {{PHOTOMETRIC_RGB,
        16,
        4,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_NONE,
        {EXTRASAMPLE_ASSOCALPHA}},
       "associated (premultiplied) alpha"},
      {{PHOTOMETRIC_RGB,
        8,
        5,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_NONE,
        {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED}},
       "2 extra samples per pixel"},
      // Tiles far larger than the picture only make a reader allocate.
      {{PHOTOMETRIC_RGB,
        8,
        3,
        SAMPLEFORMAT_UINT,
        PLANARCONFIG_CONTIG,
        COMPRESSION_ADOBE_DEFLATE,
        {},
        true,
        2048},
       "tiles of 2048 × 2048 pixels, larger than its picture"},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    const std::string path = folder / "in.tif";
    writeTiff(path, c.content);
    try {
      readerOfFile(tiffFormat(), path);
      ADD_FAILURE() << c.found << ": accepted";
    } catch (const TiffFailure& failure) {
      const std::string message = failure.what();
      EXPECT_EQ(message.rfind("TIFF エラー: the file holds " + std::string(c.found) + "; ", 0), 0u)
          << message;
      EXPECT_NE(message.find("grey and RGB"), std::string::npos) << message;
    }
  }
}

// The samples a reader gives, read in bands of 7 rows, which straddle the
// strips of 5 rows and the rows of tiles of 16.
std::vector<std::uint16_t> samplesReadFrom(const std::string& path) {
  const std::unique_ptr<PictureReader> reader = readerOfFile(tiffFormat(), path);
  std::vector<std::uint8_t> bytes(reader->rowBytes() * static_cast<std::size_t>(reader->height()));
  std::size_t rows = 0;
  while (const std::int32_t read = reader->readRows(bytes.data() + rows * reader->rowBytes(), 7))
    rows += static_cast<std::size_t>(read);
  EXPECT_EQ(rows, static_cast<std::size_t>(reader->height()));
  return samplesOfRows(bytes, reader->layout());
}

// Each sample plane of a planar-separate file goes to its place among the
// pixel's other samples: the file reads as the same picture stored
// interleaved, whatever the depth, strips or tiles, compression.
TEST(TiffReader, SeparatePlanesReadAsTheSamePictureInterleaved) {
  struct Case {
    const char* name;
    BandLayout layout;
    std::uint32_t tileSide;
    std::uint16_t compression;
  };
  const Case cases[] = {
      {"8-bit grey and alpha, strips", {1, true, 8, {}}, 0, COMPRESSION_NONE},
      {"16-bit grey and alpha, tiles, Deflate", {1, true, 16, {}}, 16, COMPRESSION_ADOBE_DEFLATE},
      {"8-bit RGB, tiles", {3, false, 8, {}}, 16, COMPRESSION_NONE},
      {"16-bit RGB, strips, LZW", {3, false, 16, {}}, 0, COMPRESSION_LZW},
      {"8-bit RGBA, strips, PackBits", {3, true, 8, {}}, 0, COMPRESSION_PACKBITS},
      {"16-bit RGBA, tiles", {3, true, 16, {}}, 16, COMPRESSION_NONE},
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    TiffPage page = rampPage(kWidth, kHeight, c.layout);
    page.tileSide = c.tileSide;
    page.compression = c.compression;
    writeTiffPages(folder / "interleaved.tif", {page});
    page.planar = PLANARCONFIG_SEPARATE;
    writeTiffPages(folder / "planes.tif", {page});
    EXPECT_EQ(readerOfFile(tiffFormat(), folder / "planes.tif")->layout(), c.layout) << c.name;
    EXPECT_EQ(samplesReadFrom(folder / "planes.tif"), page.samples) << c.name;
    EXPECT_EQ(samplesReadFrom(folder / "interleaved.tif"), page.samples) << c.name;
  }
}

// A JPEG-compressed YCbCr file (subsampled 2 × 2) reads as 8-bit R, G, B
// through libtiff's JPEG codec, its size kept, its samples within JPEG's
// error of the picture compressed, in strips and in tiles.
TEST(TiffReader, JpegCompressedYcbcrReadsAsRgbWithinJpegsError) {
  // Smooth, as photographs are where the veil lies: JPEG's error stays
  // small there.
  TiffPage page;
  page.width = kWidth;
  page.height = kHeight;
  page.layout = {3, false, 8, {}};
  for (std::uint32_t y = 0; y < kHeight; ++y) {
    for (std::uint32_t x = 0; x < kWidth; ++x) {
      page.samples.insert(page.samples.end(), {static_cast<std::uint16_t>(40 + x * 4),
                                               static_cast<std::uint16_t>(200 - y * 6),
                                               static_cast<std::uint16_t>(90 + x + y * 3)});
    }
  }
  page.ycbcrJpeg = true;
  page.rowsPerStrip = 16;
  for (const std::uint32_t tileSide : {0u, 16u}) {
    TemporaryFolder folder;
    page.tileSide = tileSide;
    writeTiffPages(folder / "jpeg.tif", {page});
    const std::unique_ptr<PictureReader> reader = readerOfFile(tiffFormat(), folder / "jpeg.tif");
    EXPECT_EQ(reader->layout(), (BandLayout{3, false, 8, {}})) << tileSide;
    EXPECT_EQ(reader->width(), static_cast<std::int32_t>(kWidth)) << tileSide;
    EXPECT_EQ(reader->height(), static_cast<std::int32_t>(kHeight)) << tileSide;
    const std::vector<std::uint16_t> samples = samplesReadFrom(folder / "jpeg.tif");
    ASSERT_EQ(samples.size(), page.samples.size()) << tileSide;
    int largest = 0;
    for (std::size_t index = 0; index < samples.size(); ++index)
      largest = std::max(largest, std::abs(samples[index] - page.samples[index]));
    // Quality 90 and chroma shared by 2 × 2 pixels: a few steps at most;
    // YCbCr taken as R, G, B, or a tile out of place, is off by tens.
    EXPECT_LE(largest, 8) << tileSide;
  }
}

// A file of several pages is refused, naming how many: its first page alone
// would be written, and an in-place result would lose the others. A later
// reduced-resolution preview is not a page; a first directory that is one
// does not make the page after it the one read.
TEST(TiffReader, AFileOfSeveralPagesIsRefusedAndLaterPreviewsAreLeftOut) {
  TiffPage page = rampPage(kWidth, kHeight, {3, false, 8, {}});
  TiffPage preview = rampPage(9, 5, {3, false, 8, {}});
  preview.subfileType = FILETYPE_REDUCEDIMAGE;
  TiffPage greyPage = rampPage(kHeight, kWidth, {1, false, 16, {}});
  const struct {
    const char* name;
    std::vector<TiffPage> pages;
    const char* refusal;
  } cases[] = {
      {"three pages", {page, greyPage, page}, "3 pages"},
      {"a page and its preview", {page, preview}, nullptr},
      {"a page and two previews", {page, preview, preview}, nullptr},
      {"a preview, then the page", {preview, page}, "2 pages"},
      {"two pages and a preview", {page, preview, greyPage}, "2 pages"},
  };
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const std::string path = folder / "in.tif";
    writeTiffPages(path, c.pages);
    const std::vector<std::uint8_t> file = contentsOf(path);
    if (c.refusal == nullptr) {
      EXPECT_EQ(samplesReadFrom(path), page.samples) << c.name;
      EXPECT_TRUE(tiffFormat().peekHeader(file)) << c.name;
      continue;
    }
    try {
      readerOfFile(tiffFormat(), path);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const TiffFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), "TIFF エラー: the file holds " +
                                                 std::string(c.refusal) +
                                                 "; unveil-cli inverts single-page TIFF files only")
          << c.name;
    }
    EXPECT_FALSE(tiffFormat().peekHeader(file)) << c.name;
  }
}

// A chain of directories that comes back to one already read ends there:
// the count of pages finishes, and the file reads as its page. A later
// directory libtiff cannot read might be a page: the file is refused.
TEST(TiffReader, ADirectoryChainThatLoopsEndsAndOneUnreadableIsRefused) {
  TiffPage page = rampPage(kWidth, kHeight, {1, false, 8, {}});
  TiffPage preview = rampPage(4, 3, {1, false, 8, {}});
  preview.subfileType = FILETYPE_REDUCEDIMAGE;
  TemporaryFolder folder;
  const std::string path = folder / "in.tif";
  writeTiffPages(path, {page, preview});
  std::vector<std::uint8_t> file = contentsOf(path);
  // Little-endian, as libtiff writes on this machine: the header's first
  // directory, the second's entry count, and its link after the entries.
  ASSERT_EQ(file[0], 'I');
  const auto at32 = [&](std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, file.data() + offset, 4);
    return value;
  };
  const std::uint32_t first = at32(4);
  const std::uint16_t firstEntries = static_cast<std::uint16_t>(file[first] | file[first + 1] << 8);
  const std::uint32_t second = at32(first + 2 + 12u * firstEntries);
  ASSERT_NE(second, 0u);
  const std::uint16_t secondEntries =
      static_cast<std::uint16_t>(file[second] | file[second + 1] << 8);
  for (const std::uint32_t target : {first, second}) {
    std::memcpy(file.data() + second + 2 + 12u * secondEntries, &target, 4);
    writeFile(path, file);
    EXPECT_EQ(samplesReadFrom(path), page.samples) << target;
  }

  // The second directory's ImageLength (its entries are sorted: NewSubfileType,
  // ImageWidth, ImageLength) renamed to a tag no reader knows: libtiff
  // refuses a directory without it.
  const std::size_t lengthEntry = second + 2 + 12 * 2;
  ASSERT_EQ(file[lengthEntry] | file[lengthEntry + 1] << 8, TIFFTAG_IMAGELENGTH);
  file[lengthEntry] = 0xE8;
  file[lengthEntry + 1] = 0xFD;
  writeFile(path, file);
  try {
    readerOfFile(tiffFormat(), path);
    ADD_FAILURE() << "an unreadable second directory: accepted";
  } catch (const TiffFailure& failure) {
    const std::string message = failure.what();
    EXPECT_EQ(message.rfind("TIFF エラー: the file's directory 2 cannot be read (", 0), 0u)
        << message;
  }
}

// An extra sample of unspecified meaning (ExtraSamples 0) is written back
// as such, not as the transparency the file never claimed; unassociated
// alpha stays alpha.
TEST(TiffFormat, TheExtraSamplesMeaningIsKept) {
  for (const std::uint16_t extra : {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNASSALPHA}) {
    TemporaryFolder folder;
    TiffPage page = rampPage(kWidth, kHeight, {3, true, 16, {}});
    page.extraSample = extra;
    writeTiffPages(folder / "in.tif", {page});
    const std::unique_ptr<PictureReader> reader = readerOfFile(tiffFormat(), folder / "in.tif");
    std::vector<std::uint8_t> rows(reader->rowBytes() * kHeight);
    reader->readRows(rows.data(), kHeight);
    {
      FileReplacement replacement(folder / "out.tif");
      const std::unique_ptr<PictureWriter> writer = tiffFormat().openWriter(
          replacement, reader->width(), reader->height(), reader->layout(), reader->metadata());
      writer->writeRows(rows.data(), kHeight);
      writer->finish();
      replacement.commit();
    }
    TIFF* tiff = TIFFOpen((folder / "out.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    std::uint16_t count = 0;
    std::uint16_t* types = nullptr;
    ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &count, &types));
    ASSERT_EQ(count, 1) << extra;
    EXPECT_EQ(types[0], extra);
    TIFFClose(tiff);
    EXPECT_EQ(samplesReadFrom(folder / "out.tif"), page.samples) << extra;
  }
}

TEST(TiffReader, DamagedOrMissingFilesFailWithTheirReason) {
  TemporaryFolder folder;
  const std::string path = folder / "in.tif";
  writeTiff(path, {PHOTOMETRIC_RGB, 8, 3, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG,
                   COMPRESSION_ADOBE_DEFLATE});
  std::vector<std::uint8_t> file = contentsOf(path);
  // Only the header: the first directory lies past the end.
  file.resize(8);
  EXPECT_THROW(tiffFormat().openReader(file), TiffFailure);
  EXPECT_THROW(PictureInput(folder / "missing.tif"), FileFailure);
}

TEST(TiffFormat, SixteenBitSamplesReadBackAsRoundedPictureRows) {
  const BandLayout layout{3, false, 16, {}};
  const std::vector<std::uint8_t> rows = rowsOfSamples({0, 65535, 257, 1000, 2000, 3000}, layout);
  MemorySink file;
  const std::unique_ptr<PictureWriter> writer =
      tiffFormat().openWriter(file, 2, 1, layout, PictureMetadata{});
  writer->writeRows(rows.data(), 1);
  writer->finish();
  // As the picture model's 8-bit rows: rounded, never truncated.
  const Picture picture = readWholePicture(*tiffFormat().openReader(file.bytes()));
  EXPECT_EQ(std::vector<std::uint8_t>(picture.row(0), picture.row(0) + 6),
            (std::vector<std::uint8_t>{0, 255, 1, 4, 8, 12}));
}

// The density as the resolution tags, fractions kept; per metre becomes per
// centimetre, the one metric unit TIFF has.
TEST(TiffFormat, DensityBecomesTheResolutionAndBack) {
  const struct {
    PixelDensity written;
    PixelDensity read;
  } cases[] = {
      {{PixelDensity::Unit::Inch, 72.5, 96}, {PixelDensity::Unit::Inch, 72.5, 96}},
      {{PixelDensity::Unit::Metre, 11811, 5906}, {PixelDensity::Unit::Centimetre, 118.11, 59.06}},
      {{PixelDensity::Unit::None, 2, 1}, {PixelDensity::Unit::None, 2, 1}},
  };
  for (const auto& c : cases) {
    PictureMetadata metadata;
    metadata.density = c.written;
    const std::vector<std::uint8_t> file =
        tiffFormat().encode(Picture::directColour(2, 1), metadata);
    const std::optional<PixelDensity> read = tiffFormat().openReader(file)->metadata().density;
    ASSERT_TRUE(read.has_value()) << c.written.x;
    EXPECT_EQ(read->unit, c.read.unit) << c.written.x;
    // TIFF readers take the rationals as single-precision floats.
    EXPECT_NEAR(read->x, c.read.x, 1e-4) << c.written.x;
    EXPECT_NEAR(read->y, c.read.y, 1e-4) << c.written.x;
  }
  const std::vector<std::uint8_t> plain = tiffFormat().encode(Picture::directColour(2, 1));
  EXPECT_FALSE(tiffFormat().openReader(plain)->metadata().density.has_value());
}

// Photoshop's resources go whole into their tag and their IPTC record into
// TIFF's IPTC tag; a file holding the record alone, as other programs
// write it, reads as resources of that one block.
TEST(TiffFormat, IptcGoesIntoBothTagsAndEitherReadsBack) {
  const std::vector<std::uint8_t> record = {0x1C, 0x02, 0x78, 0x00, 0x03, 'c', 'a', 't'};
  // A named resolution block before the IPTC block, as Photoshop writes.
  std::vector<std::uint8_t> resources = {'8', 'B', 'I', 'M', 0x03, 0xED, 3, 'r',
                                         'e', 's', 0,   0,   0,    2,    0, 1};
  const std::vector<std::uint8_t> iptcBlock = resourcesOfIptcRecord(record);
  resources.insert(resources.end(), iptcBlock.begin(), iptcBlock.end());
  ASSERT_EQ(iptcRecordOf(resources), record);

  PictureMetadata metadata;
  metadata.items.push_back({MetadataKind::Iptc, resources, "", {}});
  TemporaryFolder folder;
  const std::string path = folder / "out.tif";
  writeFile(path, tiffFormat().encode(Picture::directColour(2, 1), metadata));
  TIFF* tiff = TIFFOpen(path.c_str(), "r");
  ASSERT_NE(tiff, nullptr);
  std::uint32_t count = 0;
  const std::uint8_t* data = nullptr;
  ASSERT_TRUE(TIFFGetField(tiff, TIFFTAG_RICHTIFFIPTC, &count, &data));
  EXPECT_EQ(std::vector<std::uint8_t>(data, data + count), record);
  TIFFClose(tiff);
  ASSERT_NE(readerOfFile(tiffFormat(), path)->metadata().find(MetadataKind::Iptc), nullptr);
  EXPECT_EQ(readerOfFile(tiffFormat(), path)->metadata().find(MetadataKind::Iptc)->bytes,
            resources);

  tiff = TIFFOpen(path.c_str(), "w");
  ASSERT_NE(tiff, nullptr);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 1u);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 1u);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_RICHTIFFIPTC, static_cast<std::uint32_t>(record.size()),
               record.data());
  std::uint8_t pixel = 0;
  TIFFWriteScanline(tiff, &pixel, 0, 0);
  TIFFClose(tiff);
  const PictureMetadata read = readerOfFile(tiffFormat(), path)->metadata();
  ASSERT_NE(read.find(MetadataKind::Iptc), nullptr);
  EXPECT_EQ(read.find(MetadataKind::Iptc)->bytes, iptcBlock);
}

// A header libtiff refuses fails as TiffFailure, and the handle opened for
// it is closed (the sanitizer build sees a leak otherwise).
TEST(TiffFormat, ARefusedHeaderFailsAndClosesTheFile) {
  PictureMetadata metadata;
  metadata.density = PixelDensity{PixelDensity::Unit::Inch, -1, 72};
  TemporaryFolder folder;
  FileReplacement replacement(folder / "out.tif");
  EXPECT_THROW(tiffFormat().openWriter(replacement, 2, 1, BandLayout{}, metadata), TiffFailure);
}

}  // namespace
}  // namespace unveil
