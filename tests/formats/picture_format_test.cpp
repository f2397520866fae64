#include "picture_format.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "failure.h"
#include "file_io.h"
#include "format_registry.h"
#include "picture_checks.h"
#include "picture_codecs.h"
#include "test_files.h"

// What every format promises through the interface, checked for each row of
// the registry: readers from a file and from memory, in bands or whole, give
// the same rows or the same failure; writers fed band by band give the
// same bytes into a file or memory; a failed write names the file and
// leaves no trace.

namespace unveil {
namespace {

using namespace unveil::testing;

struct PictureCase {
  const char* name;
  Picture picture;
};

std::vector<PictureCase> pictureCases() {
  return {{"direct colour", gradient(37, 23)}, {"grey palette", greyPatternPicture(29, 17)}};
}

// The rows a reader gives when asked for `band` rows at a time, or the
// message of the failure it throws.
using Outcome = std::variant<std::vector<std::uint8_t>, std::string>;

Outcome readInBands(const std::function<std::unique_ptr<PictureReader>()>& open,
                    std::int32_t band) {
  try {
    const std::unique_ptr<PictureReader> reader = open();
    std::vector<std::uint8_t> rows(reader->rowBytes() * static_cast<std::size_t>(reader->height()));
    std::int32_t y = 0;
    while (const std::int32_t count = reader->readRows(
               rows.data() + reader->rowBytes() * static_cast<std::size_t>(y), band)) {
      y += count;
      if (y > reader->height()) return std::string("rows past the picture's end");
    }
    if (y != reader->height()) return std::string("rows missing");
    return rows;
  } catch (const Failure& failure) {
    return std::string(failure.what());
  }
}

std::string describe(const Outcome& outcome) {
  if (const auto* message = std::get_if<std::string>(&outcome)) return *message;
  return std::to_string(std::get<std::vector<std::uint8_t>>(outcome).size()) + " bytes of rows";
}

// The picture's rows as writers take them: a palette's indexes as greys.
std::vector<std::uint8_t> writerRows(const Picture& picture) {
  const BandLayout layout = withoutPalette(picture.layout());
  std::vector<std::uint8_t> rows(layout.rowBytes(picture.width()) *
                                 static_cast<std::size_t>(picture.height()));
  convertPixels(picture.row(0), picture.layout(), rows.data(), layout,
                static_cast<std::size_t>(picture.width()) * picture.height());
  return rows;
}

TEST(PictureFormat, ReadersFromAFileOrMemoryInAnyBandsGiveTheDecodedPicture) {
  for (const PictureFormat* format : pictureFormats()) {
    for (const PictureCase& c : pictureCases()) {
      const std::string name = std::string(format->name()) + ", " + c.name;
      TemporaryFolder folder;
      const std::string path = folder / "picture";
      const std::vector<std::uint8_t> bytes = format->encode(c.picture);
      writeFile(path, bytes);
      const Outcome whole = readInBands([&] { return format->openReader(bytes); }, 1 << 20);
      ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(whole)) << name;
      for (const std::int32_t band : {1, 4, 1000}) {
        const Outcome fromFile =
            readInBands([&] { return format->openReader(fileSource(path)); }, band);
        const Outcome fromMemory =
            readInBands([&] { return format->openReader(std::span(bytes)); }, band);
        EXPECT_EQ(fromFile, whole)
            << name << ", file in bands of " << band << ": " << describe(fromFile);
        EXPECT_EQ(fromMemory, whole)
            << name << ", memory in bands of " << band << ": " << describe(fromMemory);
      }
    }
  }
}

// A damaged file fails (or decodes as far as it can) the same way read from
// disk or from memory, whole or in bands.
TEST(PictureFormat, DamagedFilesReadTheSameFromAFileOrMemory) {
  for (const PictureFormat* format : pictureFormats()) {
    const std::vector<std::uint8_t> whole = format->encode(gradient(40, 30));
    const struct {
      const char* name;
      std::vector<std::uint8_t> bytes;
    } damages[] = {
        {"empty", {}},
        {"cut after its header", {whole.begin(), whole.begin() + 40}},
        {"cut in half", {whole.begin(), whole.begin() + whole.size() / 2}},
    };
    for (const auto& damage : damages) {
      const std::string name = std::string(format->name()) + ", " + damage.name;
      TemporaryFolder folder;
      const std::string path = folder / "damaged";
      writeFile(path, damage.bytes);
      const Outcome fromMemory =
          readInBands([&] { return format->openReader(std::span(damage.bytes)); }, 1000);
      for (const std::int32_t band : {1, 1000}) {
        const Outcome fromFile =
            readInBands([&] { return format->openReader(fileSource(path)); }, band);
        EXPECT_EQ(fromFile, fromMemory)
            << name << ", bands of " << band << ": " << describe(fromFile) << " against "
            << describe(fromMemory);
      }
    }
  }
}

TEST(PictureFormat, WritersFedInBandsGiveTheEncodersBytes) {
  for (const PictureFormat* format : pictureFormats()) {
    for (const PictureCase& c : pictureCases()) {
      const Picture& picture = c.picture;
      const std::vector<std::uint8_t> encoded = format->encode(picture);
      const BandLayout layout = withoutPalette(picture.layout());
      const std::vector<std::uint8_t> rows = writerRows(picture);
      for (const std::int32_t band : {1, 5}) {
        const std::string name =
            std::string(format->name()) + ", " + c.name + ", bands of " + std::to_string(band);
        const auto feed = [&](ByteSink& sink) {
          const std::unique_ptr<PictureWriter> writer =
              format->openWriter(sink, picture.width(), picture.height(), layout, {});
          for (std::int32_t y = 0; y < picture.height(); y += band) {
            writer->writeRows(rows.data() + layout.rowBytes(picture.width()) * y,
                              std::min(band, picture.height() - y));
          }
          writer->finish();
        };
        TemporaryFolder folder;
        const std::string path = folder / "out";
        {
          FileReplacement replacement(path);
          feed(replacement);
          replacement.commit();
        }
        EXPECT_EQ(contentsOf(path), encoded) << name << ", into a file";
        MemorySink memory;
        feed(memory);
        EXPECT_EQ(memory.bytes(), encoded) << name << ", into memory";
      }
    }
  }
}

// peekHeader reads what the reader will give, without decoding; atQuality(100)
// writes what the format writes, and a lower quality still reads back at
// the same size.
TEST(PictureFormat, HeadersAndQualities) {
  for (const PictureFormat* format : pictureFormats()) {
    for (const PictureCase& c : pictureCases()) {
      const std::string name = std::string(format->name()) + ", " + c.name;
      const std::vector<std::uint8_t> bytes = format->encode(c.picture);
      const std::optional<PictureHeader> header = format->peekHeader(bytes);
      ASSERT_TRUE(header) << name;
      const std::unique_ptr<PictureReader> reader = format->openReader(bytes);
      EXPECT_EQ(header->width, reader->width()) << name;
      EXPECT_EQ(header->height, reader->height()) << name;
      EXPECT_EQ(header->layout, withoutPalette(reader->layout())) << name;
      EXPECT_FALSE(format->peekHeader(std::span(bytes).first(kBytesToRecognise / 2))) << name;

      EXPECT_EQ(format->atQuality(100)->encode(c.picture), bytes) << name;
      const std::vector<std::uint8_t> lowBytes = format->atQuality(30)->encode(c.picture);
      const Picture low = readWholePicture(*format->openReader(lowBytes));
      EXPECT_EQ(low.width(), c.picture.width()) << name;
      EXPECT_EQ(low.height(), c.picture.height()) << name;
    }
  }
}

TEST(PictureFormat, WritersRefuseRowsPastThePicturesEnd) {
  for (const PictureFormat* format : pictureFormats()) {
    for (const PictureCase& c : pictureCases()) {
      MemorySink memory;
      const std::unique_ptr<PictureWriter> writer =
          format->openWriter(memory, c.picture.width(), c.picture.height() - 1,
                             withoutPalette(c.picture.layout()), {});
      EXPECT_THROW(writer->writeRows(writerRows(c.picture).data(), c.picture.height()),
                   std::invalid_argument)
          << format->name() << ", " << c.name;
    }
  }
}

// A full disk part way through: the failure names the file and the system's
// reason, the earlier file stays as it was and no partial file is left.
TEST(PictureFormat, AFailedWriteLeavesTheEarlierFileIntact) {
  const Picture picture = gradient(300, 260);
  for (const PictureFormat* format : pictureFormats()) {
    TemporaryFolder folder;
    const std::string path = folder / "result";
    const std::vector<std::uint8_t> earlier(3000, 0x5A);
    writeFile(path, earlier);

    std::string message;
    {
      // Below what any format makes of the picture, Deflate-compressed
      // TIFF included.
      const FileSizeLimit limit(1024);
      try {
        FileReplacement replacement(path);
        const std::unique_ptr<PictureWriter> writer = format->openWriter(
            replacement, picture.width(), picture.height(), picture.layout(), {});
        writer->writeRows(picture.row(0), picture.height());
        writer->finish();
        replacement.commit();
      } catch (const Failure& failure) {
        message = failure.what();
      }
    }
    EXPECT_EQ(message, "ファイル \"" + path + "\" を作成できません。" + std::strerror(EFBIG))
        << format->name();
    EXPECT_EQ(contentsOf(path), earlier) << format->name();
    EXPECT_EQ(folder.names(), std::vector<std::string>{"result"}) << format->name();
  }
}

}  // namespace
}  // namespace unveil
