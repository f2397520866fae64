#include "jpeg_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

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
  convertPixels(picture.row(0), picture.layout(), rows.data(), layout,
                static_cast<std::size_t>(picture.width()) * picture.height());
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
        EXPECT_TRUE(encodeInBands(c.picture, band, into, folder) == expected)
            << c.name << (into == Into::Memory ? " into memory" : " into a file") << " in bands of "
            << band;
      }
    }
  }
}

TEST(JpegWriter, RefusesRowsItCannotTake) {
  const std::vector<std::uint8_t> rgb(10 * 3 * 4, 128);
  MemorySink sink;
  JpegWriter tooMany(sink, 10, 3, BandLayout{}, {});
  EXPECT_THROW(tooMany.writeRows(rgb.data(), 4), std::invalid_argument);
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
    const testing::FileSizeLimit limit(8192);
    try {
      FileReplacement replacement(path);
      JpegWriter writer(replacement, 300, 260, BandLayout{}, {});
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
