#include "png_reading_limits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "failure.h"
#include "peak_memory.h"
#include "png_chunks.h"
#include "png_errors.h"
#include "png_format.h"

namespace unveil {
namespace {

using namespace unveil::testing;

std::size_t textBytes(const PictureMetadata& metadata) {
  std::size_t total = 0;
  for (const MetadataItem& item : metadata.items) {
    if (item.kind == MetadataKind::Text || item.kind == MetadataKind::UnicodeText)
      total += item.bytes.size();
  }
  return total;
}

bool textDropped(const PictureMetadata& metadata) {
  for (const PartLeftOut& part : metadata.leftOut) {
    if (part.kind == MetadataKind::Text) return true;
  }
  return false;
}

std::string kindsKept(const PictureMetadata& metadata) {
  std::string kinds;
  for (const MetadataItem& item : metadata.items)
    kinds += std::string(kinds.empty() ? "" : " ") + std::string(metadataKindName(item.kind)) +
             (item.bytes.empty() ? "(empty)" : "");
  return kinds;
}

std::string dropped(const PictureMetadata& metadata) {
  std::string said;
  for (const PartLeftOut& part : metadata.leftOut)
    said += std::string(metadataKindName(part.kind)) + ": " + part.what + "\n";
  return said;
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
    EXPECT_LE(textBytes(metadata), kPngHeaderMemory) << type;
    EXPECT_GE(textBytes(metadata), std::size_t{4} << 20) << type << ": the first texts are kept";
    EXPECT_TRUE(textDropped(metadata) || !metadata.leftOut.empty())
        << type << ": the dropped texts are not reported";
    std::vector<std::uint8_t> rows(reader->rowBytes() * 4);
    EXPECT_EQ(reader->readRows(rows.data(), 4), 4) << type;
    EXPECT_EQ(rows[0], 100) << type;
  }
}

// More texts than the bound: exactly the first kMostPngMetadataChunks are
// kept, each of the others said to be dropped, as itself.
TEST(PngReadingLimits, TextsBeyondTheCountAreSaidToBeDropped) {
  std::vector<std::uint8_t> bytes = pngStart();
  for (int index = 0; index < kMostPngMetadataChunks + 10; ++index)
    appendChunk(bytes, "tEXt", textOf("Note" + std::to_string(index) + '\0' + "short"));
  appendPixels(bytes);
  const PictureMetadata metadata = pngFormat().openReader(bytes)->metadata();
  EXPECT_EQ(textBytes(metadata), 5u * kMostPngMetadataChunks);
  ASSERT_EQ(metadata.leftOut.size(), 10u);
  EXPECT_EQ(metadata.leftOut[0].what,
            "tEXt chunk \"Note256\" (beyond the 256 texts a PNG file's metadata may hold)");

  std::vector<std::uint8_t> few = pngStart();
  for (int index = 0; index < 10; ++index)
    appendChunk(few, "tEXt", textOf("Note" + std::to_string(index) + '\0' + "short"));
  appendPixels(few);
  const PictureMetadata kept = pngFormat().openReader(few)->metadata();
  EXPECT_EQ(textBytes(kept), 50u);
  EXPECT_FALSE(textDropped(kept));
}

// A damaged or oversized ancillary chunk is dropped alone, reported as
// itself with its reason, and costs only itself: the metadata after it is
// kept and the pixels read.
TEST(PngReadingLimits, EachDamagedChunkIsDroppedAloneAndSaidWhy) {
  const std::vector<std::uint8_t> xmp = textOf("<x:xmpmeta/>");
  const std::vector<std::uint8_t> exif = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0};
  // Before the chunks of each case.
  const auto damagedItxts = [](std::vector<std::uint8_t>& bytes) {
    // Each once charged 8 MiB, which six took past the bound.
    for (int index = 0; index < 6; ++index) appendChunk(bytes, "iTXt", itxt("K", {'x'}, true));
  };
  const auto texts = [](int count) {
    return [count](std::vector<std::uint8_t>& bytes) {
      for (int index = 0; index < count; ++index)
        appendChunk(bytes, "tEXt", textOf("Note" + std::to_string(index) + '\0' + "x"));
    };
  };
  const struct {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> before;
    std::string kept;
    std::string dropped;
  } cases[] = {
      {"damaged iTXt", damagedItxts, "exif text xmp",
       "text: iTXt chunk \"K\" (truncated)\n"
       "text: iTXt chunk \"K\" (truncated)\n"
       "text: iTXt chunk \"K\" (truncated)\n"
       "text: iTXt chunk \"K\" (truncated)\n"
       "text: iTXt chunk \"K\" (truncated)\n"
       "text: iTXt chunk \"K\" (truncated)\n"},
      {"bad CRC",
       [](std::vector<std::uint8_t>& bytes) {
         appendChunk(bytes, "tEXt", textOf(std::string("Bad") + '\0' + "crc"));
         bytes[bytes.size() - 1] ^= 1;
       },
       "exif text xmp", "text: tEXt chunk \"Bad\" (CRC error)\n"},
      {"no keyword",
       [](std::vector<std::uint8_t>& bytes) {
         std::vector<std::uint8_t> data = {0, 0};
         const std::vector<std::uint8_t> text = compressed(textOf("text"));
         data.insert(data.end(), text.begin(), text.end());
         appendChunk(bytes, "zTXt", data);
       },
       "exif text xmp", "text: zTXt chunk (bad keyword)\n"},
      {"invalid type",
       [](std::vector<std::uint8_t>& bytes) { appendChunk(bytes, "e\0he", textOf("whatever")); },
       "exif text xmp", ""},
      {"chunk beyond 8 MiB",
       [](std::vector<std::uint8_t>& bytes) {
         appendChunk(bytes, "tEXt",
                     textOf("Big" + std::string(1, '\0') + std::string(9 << 20, 'b')));
         appendChunk(bytes, "prVt", std::vector<std::uint8_t>(9 << 20, 'p'));
         appendChunk(bytes, "eXIf", std::vector<std::uint8_t>(9 << 20, 'M'));
       },
       "exif text xmp",
       "text: tEXt chunk \"Big\" (beyond the 8 MiB a chunk may take, or what is left of the 32 "
       "MiB a PNG file's metadata may take)\n"
       "exif: eXIf chunk (beyond the 8 MiB a chunk may take, or what is left of the 32 MiB a PNG "
       "file's metadata may take)\n"},
      {"texts up to the bound", texts(kMostPngMetadataChunks - 2), "exif text xmp", ""},
      {"texts beyond the bound", texts(kMostPngMetadataChunks), "exif",
       "xmp: iTXt chunk \"XML:com.adobe.xmp\" (beyond the 256 texts a PNG file's metadata may "
       "hold)\n"
       "text: tEXt chunk \"Last\" (beyond the 256 texts a PNG file's metadata may hold)\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = pngStart();
    c.before(bytes);
    appendChunk(bytes, "eXIf", exif);
    appendChunk(bytes, "iTXt", itxt("XML:com.adobe.xmp", xmp));
    appendChunk(bytes, "tEXt", textOf(std::string("Last") + '\0' + "kept"));
    appendPixels(bytes);
    const auto reader = pngFormat().openReader(bytes);
    const PictureMetadata& metadata = reader->metadata();
    std::string kept;
    for (const std::string kind : {"exif", "text", "xmp"}) {
      for (const MetadataItem& item : metadata.items) {
        if (metadataKindName(item.kind) == kind && !item.bytes.empty() &&
            (kind != "text" || item.name == "Last")) {
          kept += (kept.empty() ? "" : " ") + kind;
          break;
        }
      }
    }
    EXPECT_EQ(kept, c.kept) << c.name << ": " << kindsKept(metadata);
    EXPECT_EQ(dropped(metadata), c.dropped) << c.name;
    std::vector<std::uint8_t> rows(reader->rowBytes() * 4);
    EXPECT_EQ(reader->readRows(rows.data(), 4), 4) << c.name;
  }
}

// A file that really fails, after damaged chunks that each cost only
// themselves, says why it failed: not the metadata bound, which those chunks
// no longer reach, and with what it quotes from the file escaped.
TEST(PngReadingLimits, AFailureAfterDamagedChunksNamesItsOwnCause) {
  const struct {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> failing;
    std::string message;
  } cases[] = {
      {"a second header",
       [](std::vector<std::uint8_t>& bytes) {
         const std::vector<std::uint8_t> header(bytes.begin() + 16, bytes.begin() + 29);
         appendChunk(bytes, "IHDR", header);
       },
       "PNG エラー: IHDR: out of place"},
      {"a critical chunk of an unknown type holding an escape",
       [](std::vector<std::uint8_t>& bytes) { appendChunk(bytes, "E\x1bHE", textOf("x")); },
       "PNG エラー: E[1B]HE: invalid chunk type"},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> bytes = pngStart();
    for (int index = 0; index < 6; ++index) appendChunk(bytes, "iTXt", itxt("K", {'x'}, true));
    // Once refused the memory the damaged chunks had used up.
    appendChunk(bytes, "tEXt", textOf(std::string("Good") + '\0' + "text"));
    c.failing(bytes);
    appendPixels(bytes);
    try {
      pngFormat().openReader(bytes);
      ADD_FAILURE() << c.name << ": read";
    } catch (const PngFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), c.message) << c.name;
    }
  }
}

// Metadata within the 32 MiB is kept, though libpng holds a chunk twice
// while it reads it: 200 texts of 100 KB and an XMP of 7.9 MB.
TEST(PngReadingLimits, MetadataWithinTheBoundIsKept) {
  std::vector<std::uint8_t> bytes = pngStart();
  for (int index = 0; index < 200; ++index) {
    appendChunk(bytes, "tEXt",
                textOf("Note" + std::to_string(index) + '\0' + std::string(100'000, 'n')));
  }
  appendChunk(bytes, "iTXt", itxt("XML:com.adobe.xmp", std::vector<std::uint8_t>(7'900'000, 'x')));
  appendPixels(bytes);
  const auto reader = pngFormat().openReader(bytes);
  EXPECT_EQ(textBytes(reader->metadata()), 200u * 100'000);
  const MetadataItem* packet = reader->metadata().find(MetadataKind::Xmp);
  ASSERT_NE(packet, nullptr);
  EXPECT_EQ(packet->bytes.size(), 7'900'000u);
  EXPECT_EQ(dropped(reader->metadata()), "");
}

}  // namespace
}  // namespace unveil
