#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "peak_memory.h"
#include "picture_codecs.h"
#include "temporary_folder.h"
#include "tiff_format.h"
#include "tiff_reader.h"
#include "tiff_stream.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// A picture of one piece a plane, stored as a few bytes (never decoded
// here): one tile as large as the picture, or one strip a plane in separate
// planes. libtiff writes the directory after the pixels.
struct OnePieceFile {
  const char* name;
  std::uint32_t width, height;
  std::uint16_t samples, bits;
  bool tiled;
};

std::string writeOnePieceFile(const std::string& path, const OnePieceFile& file) {
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (tiff == nullptr) return "libtiff cannot write " + path;
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, file.width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, file.height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, file.bits);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, file.samples);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC,
               file.samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
  if (file.samples == 4 || file.samples == 2) {
    const std::uint16_t alpha = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, std::uint16_t{1}, &alpha);
  }
  std::uint8_t stored[] = {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01};
  if (file.tiled) {
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, file.width);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, file.height);
    TIFFWriteRawTile(tiff, 0, stored, sizeof stored);
  } else {
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, file.height);
    for (std::uint32_t plane = 0; plane < file.samples; ++plane)
      TIFFWriteRawStrip(tiff, plane, stored, sizeof stored);
  }
  TIFFClose(tiff);
  return "";
}

// A piece is decoded whole with the rows it fills, so a file whose row of
// pieces would take more than the limit is refused by its size before
// anything is allocated for it (one 8192 × 8192 tile took 512 MiB).
TEST(TiffPieceLimits, APieceRowBeyondTheLimitIsRefusedNamingItsSize) {
  TemporaryFolder folder;
  const struct {
    OnePieceFile file;
    const char* named;
  } cases[] = {
      {{"one tile of 8192 × 8192 RGBA", 8192, 8192, 4, 8, true}, "tiles of 8192 × 8192 pixels"},
      {{"one tile of 16384 × 16384 RGBA16", 16384, 16384, 4, 16, true},
       "tiles of 16384 × 16384 pixels"},
      {{"one strip a plane of 6000 × 8192 RGB16", 6000, 8192, 3, 16, false},
       "strips of 8192 rows in separate planes"},
  };
  for (const auto& c : cases) {
    const std::string path = folder / "piece.tif";
    ASSERT_EQ(writeOnePieceFile(path, c.file), "") << c.file.name;
    try {
      readerOfFile(tiffFormat(), path);
      ADD_FAILURE() << c.file.name << ": read";
    } catch (const TiffFailure& failure) {
      const std::string text = failure.what();
      EXPECT_NE(text.find(c.named), std::string::npos) << c.file.name << ": " << text;
      EXPECT_NE(text.find("the limit of 256 MiB"), std::string::npos)
          << c.file.name << ": " << text;
    }
  }
}

// The batch's estimate counts the row of pieces the reader will hold, also
// for a file whose directory follows its pixels.
TEST(TiffPieceLimits, TheEstimateCountsTheRowOfPiecesHeld) {
  TemporaryFolder folder;
  const OnePieceFile files[] = {
      {"one tile of 4096 × 4096 RGBA", 4096, 4096, 4, 8, true},
      {"one strip a plane of 3000 × 4000 RGB16", 3000, 4000, 3, 16, false},
  };
  for (const OnePieceFile& file : files) {
    const std::string path = folder / "piece.tif";
    ASSERT_EQ(writeOnePieceFile(path, file), "") << file.name;
    const std::optional<PictureHeader> header = tiffFormat().peekHeader(fileSource(path));
    ASSERT_TRUE(header) << file.name;
    const std::uint64_t rowBytes = header->layout.rowBytes(header->width);
    const std::uint64_t pixels = rowBytes * file.height;
    // The piece decoded, and the picture's rows it fills.
    const std::uint64_t piece = file.tiled ? pixels : pixels / file.samples;
    EXPECT_GE(header->readerBytes, piece + pixels) << file.name;
  }
}

// libtiff holds the picture's tag values while the file is read, and the
// metadata copies them in part on its way out: the estimate counts every
// copy, so a file of a few pixels and a large XMP packet (or a
// Photoshop file's layers) cannot pass the batch's limit unseen; and the
// peek itself, made while other files run, leaves such a tag unread.
TEST(TiffPieceLimits, TheEstimateCountsTheTagValuesHeld) {
  TemporaryFolder folder;
  constexpr std::uint32_t kPacketBytes = 3 << 20;
  const auto estimateWith = [&](std::uint32_t packetBytes) {
    const std::string path = folder / "tags.tif";
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    const std::vector<std::uint8_t> packet(packetBytes, 'x');
    if (packetBytes > 0) TIFFSetField(tiff, TIFFTAG_XMLPACKET, packetBytes, packet.data());
    const std::vector<std::uint8_t> row(4, 128);
    for (std::uint32_t y = 0; y < 4; ++y)
      TIFFWriteScanline(tiff, const_cast<std::uint8_t*>(row.data()), y, 0);
    TIFFClose(tiff);
    const std::optional<PictureHeader> header = tiffFormat().peekHeader(fileSource(path));
    return header ? header->readerBytes : 0;
  };
  const std::uint64_t plain = estimateWith(0);
  ASSERT_GT(plain, 0u);
  EXPECT_GE(estimateWith(kPacketBytes), plain + kMetadataCopies * kPacketBytes);
  const std::uint32_t largePacket = 3 * kLargestTiffAllocationPeeked;
  EXPECT_GE(estimateWith(largePacket), plain + kMetadataCopies * largePacket);
  const std::string path = folder / "tags.tif";
  // Held by libtiff, the 48 MiB packet took twice that (65 MiB for 32).
  EXPECT_LT(peakGrowthMibOf([&] { tiffFormat().peekHeader(fileSource(path)); }), 32);
}

}  // namespace
}  // namespace unveil
