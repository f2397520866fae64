#include "png_reading_limits.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "failure.h"
#include "peak_memory.h"
#include "png_errors.h"
#include "png_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk with its CRC; its length field says `claimedLength` when given.
void appendChunk(std::vector<std::uint8_t>& bytes, const char* type,
                 const std::vector<std::uint8_t>& data, std::uint32_t claimedLength = 0) {
  appendBigEndian(bytes,
                  claimedLength != 0 ? claimedLength : static_cast<std::uint32_t>(data.size()));
  const std::size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  appendBigEndian(bytes, static_cast<std::uint32_t>(crc32(
                             0, bytes.data() + start, static_cast<uInt>(bytes.size() - start))));
}

std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

std::vector<std::uint8_t> textOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// The signature and the header of a 4 × 4 8-bit grey picture.
std::vector<std::uint8_t> pngStart() {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  appendBigEndian(header, 4);
  appendBigEndian(header, 4);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  appendChunk(bytes, "IHDR", header);
  return bytes;
}

// Its pixels (rows of 100, filter type 0) and the end.
void appendPixels(std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> rows(4 * 5, 100);
  for (std::size_t row = 0; row < 4; ++row) rows[row * 5] = 0;
  appendChunk(bytes, "IDAT", compressed(rows));
  appendChunk(bytes, "IEND", {});
}

std::size_t textBytes(const PictureMetadata& metadata) {
  std::size_t total = 0;
  for (const MetadataItem& item : metadata.items) {
    if (item.kind == MetadataKind::Text || item.kind == MetadataKind::UnicodeText)
      total += item.bytes.size();
  }
  return total;
}

bool textDropped(const PictureMetadata& metadata) {
  for (const MetadataItem& item : metadata.items) {
    if (item.kind == MetadataKind::Text && item.bytes.empty()) return true;
  }
  return false;
}

// A chunk's length field alone made libpng allocate and clear what it
// claims before it found the file short.
TEST(PngReadingLimits, AChunkClaimingGigabytesFailsWithoutTakingThem) {
  for (const char* type : {"tEXt", "zTXt", "iTXt", "iCCP", "eXIf", "sPLT"}) {
    std::vector<std::uint8_t> bytes = pngStart();
    appendChunk(bytes, type, textOf(std::string("Comment") + '\0' + std::string(100, 'x')),
                0x7FFFFFFF);
    const int growth = peakGrowthMibOf([&] {
      try {
        pngFormat().openReader(bytes);
        _exit(254);
      } catch (const PngFailure&) {
      }
    });
    EXPECT_LT(growth, 64) << type << ": MiB taken (254: the file was read)";
    EXPECT_THROW(pngFormat().openReader(bytes), PngFailure) << type;
  }
}

// 200 texts each inflating to 4 MiB, 800 MiB in all from a file of less
// than a megabyte: what libpng keeps stays within the header's limit, the
// rest is dropped as metadata that cannot be read, and the pixels come.
TEST(PngReadingLimits, CompressedTextBeyondTheLimitIsDroppedAndSaidToBe) {
  const std::vector<std::uint8_t> text = compressed(std::vector<std::uint8_t>(4 << 20, 'a'));
  for (const char* type : {"zTXt", "iTXt"}) {
    std::vector<std::uint8_t> bytes = pngStart();
    for (int index = 0; index < 200; ++index) {
      std::vector<std::uint8_t> data = textOf("Comment" + std::to_string(index));
      // zTXt: NUL, method; iTXt: NUL, compressed, method, no language or
      // translated keyword.
      if (type[0] == 'z') {
        data.insert(data.end(), {0, 0});
      } else {
        data.insert(data.end(), {0, 1, 0, 0, 0});
      }
      data.insert(data.end(), text.begin(), text.end());
      appendChunk(bytes, type, data);
    }
    appendPixels(bytes);
    const auto reader = pngFormat().openReader(bytes);
    const PictureMetadata& metadata = reader->metadata();
    EXPECT_LE(textBytes(metadata), kPngHeaderBytes) << type;
    EXPECT_GE(textBytes(metadata), std::size_t{4} << 20) << type << ": the first texts are kept";
    bool dropped = false;
    for (const MetadataItem& item : metadata.items) dropped = dropped || item.bytes.empty();
    EXPECT_TRUE(dropped) << type << ": the dropped texts are not reported";
    std::vector<std::uint8_t> rows(reader->rowBytes() * 4);
    EXPECT_EQ(reader->readRows(rows.data(), 4), 4) << type;
    EXPECT_EQ(rows[0], 100) << type;
  }
}

// More texts than libpng keeps: the first ones are kept, the others said to
// be dropped.
TEST(PngReadingLimits, TextsBeyondTheCountAreSaidToBeDropped) {
  std::vector<std::uint8_t> bytes = pngStart();
  for (int index = 0; index < kMostPngMetadataChunks + 10; ++index)
    appendChunk(bytes, "tEXt", textOf("Note" + std::to_string(index) + '\0' + "short"));
  appendPixels(bytes);
  const PictureMetadata metadata = pngFormat().openReader(bytes)->metadata();
  EXPECT_GT(textBytes(metadata), 0u);
  EXPECT_TRUE(textDropped(metadata));

  std::vector<std::uint8_t> few = pngStart();
  for (int index = 0; index < 10; ++index)
    appendChunk(few, "tEXt", textOf("Note" + std::to_string(index) + '\0' + "short"));
  appendPixels(few);
  const PictureMetadata kept = pngFormat().openReader(few)->metadata();
  EXPECT_EQ(textBytes(kept), 50u);
  EXPECT_FALSE(textDropped(kept));
}

}  // namespace
}  // namespace unveil
