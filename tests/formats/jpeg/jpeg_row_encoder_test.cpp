/*
 * Feeds a picture's RGB rows to JpegRowEncoder in bands of several heights and compares the
 * datastream with what encodeJpeg gives for the whole picture. One helper sends the rows into
 * memory, a stdio stream or a file replacement, and reads a file back only once it is closed or
 * committed. The other tests take the error paths: too many rows, too few rows, and a write that
 * fails under a file size limit. Rows go in from the top down, and finish() comes after the last
 * of them.
 */
#include "jpeg_row_encoder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "failure.h"
#include "file_io.h"
#include "jpeg_encoder.h"
#include "jpeg_fixtures.h"
#include "test_files.h"

namespace unveil {
namespace {

enum class Into { Memory, Stream, Replacement };

const char* nameOf(Into into) {
  switch (into) {
    case Into::Memory:
      return "memory";
    case Into::Stream:
      return "stream";
    case Into::Replacement:
      return "file replacement";
  }
  return "";
}

// The datastream of the picture's R, G, B rows given band rows at a time.
std::vector<std::uint8_t> encodeInBands(const std::vector<std::uint8_t>& rgb, std::int32_t width,
                                        std::int32_t height, std::int32_t band, Into into,
                                        const testing::TemporaryFolder& folder) {
  // The last band holds only the rows left: 23 rows in bands of 7 go as 7, 7, 7 and 2, and
  // rowsWritten() must read 7, 14, 21 and 23 in turn.
  const auto feed = [&](JpegRowEncoder& encoder) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (std::int32_t y = 0; y < height; y += band) {
      encoder.writeRows(rgb.data() + static_cast<std::size_t>(y) * rowBytes,
                        std::min(band, height - y));
      EXPECT_EQ(encoder.rowsWritten(), std::min(y + band, height));
    }
    encoder.finish();
  };
  const std::string path = folder / "result.jpg";
  switch (into) {
    case Into::Memory: {
      JpegRowEncoder encoder(width, height);
      feed(encoder);
      return std::vector<std::uint8_t>(encoder.bytes().begin(), encoder.bytes().end());
    }
    case Into::Stream: {
      std::FILE* stream = std::fopen(path.c_str(), "wb");
      JpegRowEncoder encoder(width, height, stream);
      feed(encoder);
      // Closing flushes what stdio still buffers; without it contentsOf below could read a file
      // short of its end.
      std::fclose(stream);
      break;
    }
    case Into::Replacement: {
      FileReplacement replacement(path);
      JpegRowEncoder encoder(width, height, replacement);
      feed(encoder);
      // Has to follow finish(), which ends the datastream, and come before contentsOf reads the
      // path.
      replacement.commit();
      break;
    }
  }
  return testing::contentsOf(path);
}

TEST(JpegRowEncoder, BandsGiveEncodeJpegsBytes) {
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
      // Given as its greys, R = G = B, as encodeJpeg expands it.
      {"grey palette 33 × 17", grey},
  };
  testing::TemporaryFolder folder;
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> expected = encodeJpeg(c.picture);
    const std::vector<std::uint8_t> rgb = testing::rgbFixtureOf(c.picture).samples;
    for (const Into into : {Into::Memory, Into::Stream, Into::Replacement}) {
      // With 4:2:0 sampling a row of blocks is 16 pixels high, so bands of 1 and 7 split such rows
      // and 16 matches them. The full height gives the picture in a single call, and 17 rows in
      // bands of 16 leave a last band of one.
      for (const std::int32_t band : {1, 7, 16, c.picture.height()}) {
        EXPECT_TRUE(encodeInBands(rgb, c.picture.width(), c.picture.height(), band, into, folder) ==
                    expected)
            << c.name << " into " << nameOf(into) << " in bands of " << band;
      }
    }
  }
}

TEST(JpegRowEncoder, RefusesRowsItCannotTake) {
  // Four rows of ten pixels, 10 × 3 × 4 = 120 bytes: one row more than the encoders are made for,
  // so what is refused is the row count, not a short buffer.
  const std::vector<std::uint8_t> rgb(10 * 3 * 4, 128);
  JpegRowEncoder tooMany(10, 3);
  EXPECT_THROW(tooMany.writeRows(rgb.data(), 4), std::invalid_argument);

  JpegRowEncoder early(10, 3);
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

// A full disk part way through: the earlier file stays as it was and no
// partial file is left. Written through a FileReplacement the failure names
// the file and the reason; through a bare stream libjpeg can only say #37.
TEST(JpegRowEncoder, AFailedWriteLeavesTheEarlierFileIntact) {
  struct Case {
    const char* name;
    bool throughReplacement;
    std::string (*message)(const std::string& path);
  };
  const Case cases[] = {
      {"file replacement", true,
       [](const std::string& path) {
         return "ファイル \"" + path + "\" を作成できません。" + std::strerror(EFBIG);
       }},
      {"its stream", false, [](const std::string&) { return std::string("JPEG エラー #37"); }},
  };
  const Picture picture = testing::gradientPicture(300, 260);
  const std::vector<std::uint8_t> rgb = testing::rgbFixtureOf(picture).samples;
  for (const Case& c : cases) {
    testing::TemporaryFolder folder;
    const std::string path = folder / "result.jpg";
    // Not a JPEG, so a new datastream in its place would show.
    const std::vector<std::uint8_t> earlier(3000, 0x5A);
    testing::writeFile(path, earlier);

    std::string message;
    {
      // Declared in an inner block, with the replacement inside the try: both are destroyed before
      // the checks, which see the folder as cleanup left it.
      const testing::FileSizeLimit limit(8192);
      try {
        FileReplacement replacement(path);
        JpegRowEncoder encoder = c.throughReplacement
                                     ? JpegRowEncoder(300, 260, replacement)
                                     : JpegRowEncoder(300, 260, replacement.stream());
        encoder.writeRows(rgb.data(), 260);
        encoder.finish();
        replacement.commit();
      } catch (const Failure& failure) {
        // The message stays empty if nothing throws, and then the comparison below fails.
        message = failure.what();
      }
    }
    EXPECT_EQ(message, c.message(path)) << c.name;
    EXPECT_EQ(testing::contentsOf(path), earlier) << c.name;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"result.jpg"}) << c.name;
  }
}

}  // namespace
}  // namespace unveil
