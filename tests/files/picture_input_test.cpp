/*
 * Checks how PictureInput opens a path, be it a regular file, a FIFO, a pipe under /proc/self/fd
 * or "-" for standard input, and how it hands out headers, readers and whole pictures. Failures to
 * get at the bytes must arrive as a FileFailure with the path and the system's reason, while bytes
 * that are no picture surface as a JPEG error code. The pipe tests feed their bytes from a second
 * thread, because a write to a pipe can block until someone reads.
 */
#include "picture_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include "failure.h"
#include "file_io.h"
#include "format_registry.h"
#include "jpeg_fixtures.h"
#include "picture_checks.h"
#include "picture_codecs.h"
#include "png_format.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// The text is compared whole, trailing space included; error is an errno value, which strerror
// words.
std::string cannotOpenText(const std::string& path, int error) {
  return "ファイル " + path + " は開けません。 " + std::strerror(error) + " ";
}

// The JPEG error code the input fails with ("JPEG エラー #53"), or 0.
int jpegFailureCode(const std::function<void()>& open) {
  const std::string jpegError = "JPEG エラー #";
  try {
    open();
  } catch (const Failure& failure) {
    const std::string text = failure.what();
    // stoi stops at the first character that is no digit, so words after the number do no harm. A
    // Failure with any other text is thrown on, so it cannot pass for the 0 that means success.
    if (text.starts_with(jpegError)) return std::stoi(text.substr(jpegError.size()));
    throw;
  }
  return 0;
}

TEST(PictureInput, KindIsRecognisedByContentNotByName) {
  TemporaryFolder folder;
  const Picture picture = gradient(16, 16);
  // A PNG named .jpg and a JPEG named .png.
  writeFile(folder / "png.jpg", encodePng(picture));
  const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
  writeFile(folder / "jpeg.png", jpeg);
  EXPECT_EQ(PictureInput(folder / "png.jpg").format().name(), "PNG");
  EXPECT_EQ(PictureInput(folder / "jpeg.png").format().name(), "JPEG");
  EXPECT_TRUE(samePixels(readPictureFile(folder / "png.jpg"), picture));
  // JPEG is lossy, so the yardstick is the same bytes decoded directly, not the picture that went
  // in.
  EXPECT_TRUE(samePixels(readPictureFile(folder / "jpeg.png"), decodeJpeg(jpeg)));

  // What is no picture fails on opening, as the fallback format's reader
  // finds it.
  const std::string text = "not a picture";
  writeFile(folder / "text.png", std::vector<std::uint8_t>(text.begin(), text.end()));
  EXPECT_EQ(jpegFailureCode([&] { PictureInput input(folder / "text.png"); }), 53);
}

TEST(PictureInput, AMissingFileOrAFolderFailsWithThePathAndTheReason) {
  TemporaryFolder folder;
  const struct {
    std::string path;
    // On Linux a folder can be opened for reading and fails only at the read, with EISDIR, so the
    // two cases fail at different steps.
    int error;
  } cases[] = {{folder / "missing.png", ENOENT}, {folder.path().string(), EISDIR}};
  for (const auto& c : cases) {
    try {
      PictureInput input(c.path);
      ADD_FAILURE() << c.path << " was opened";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(failure.what(), cannotOpenText(c.path, c.error));
    }
  }
}

TEST(PictureInput, HeaderIsReadFromTheFirstBytesOfEachFormat) {
  TemporaryFolder folder;
  const Picture picture = gradient(37, 21);
  const Picture grey = Picture::greyPalette(5, 3, {packColor(0, 0, 0), packColor(9, 9, 9)});
  // A marker segment before the frame header, as cameras write theirs.
  std::vector<std::uint8_t> withComment = encodeJpeg(picture);
  // The segment goes in right after the two bytes FF D8. Its length, 00 05, counts itself and the
  // three letters: 2 + 3.
  withComment.insert(withComment.begin() + 2, {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c'});
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::optional<PictureKind> kind;  // nothing: no header
    bool heldWhole;
  } cases[] = {
      {"JPEG", encodeJpeg(picture), PictureKind::DirectColour, false},
      {"JPEG after a comment", withComment, PictureKind::DirectColour, false},
      {"progressive JPEG", compressFixture(rgbFixtureOf(picture), true, 80),
       PictureKind::DirectColour, true},
      {"PNG", encodePng(picture), PictureKind::DirectColour, false},
      {"grey PNG", encodePng(grey), PictureKind::GreyPalette, false},
      {"JPEG cut before its frame", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10}, std::nullopt, false},
  };
  for (const auto& c : cases) {
    writeFile(folder / "file", c.bytes);
    const std::optional<PictureHeader> header = PictureInput(folder / "file").header();
    // A missing header must show as an empty optional, not as an exception, and is settled before
    // header is dereferenced.
    ASSERT_EQ(header.has_value(), c.kind.has_value()) << c.name;
    if (!header) continue;
    const bool isGrey = c.kind == PictureKind::GreyPalette;
    EXPECT_EQ(header->width, isGrey ? 5 : 37) << c.name;
    EXPECT_EQ(header->height, isGrey ? 3 : 21) << c.name;
    EXPECT_EQ(header->layout.grey(), isGrey) << c.name;
    // The whole picture's coefficients, or a few rows' buffers.
    EXPECT_EQ(header->readerBytes >= std::uint64_t{2} * 3 * 37 * 21 + (1 << 20), c.heldWhole)
        << c.name;
  }
}

// A pipe whose writing end a thread feeds, then closes; the reading end is
// reached by a path, as a user names /dev/stdin.
class FedPipe {
 public:
  // feed is moved into the thread's own function, as the parameter is gone once the constructor
  // returns. Whatever feed captures by reference must outlive this object.
  explicit FedPipe(std::function<void(int)> feed) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    reading_ = ends[0];
    writer_ = std::thread([feed = std::move(feed), writing = ends[1]] {
      feed(writing);
      ::close(writing);
    });
  }
  // The close must come before the join, or a feeder blocked on a full pipe would never return.
  // Other descriptors of the reading end must be closed by then too: EPIPE comes only when no
  // reader is left.
  ~FedPipe() {
    ::close(reading_);  // a feeder still writing now gets EPIPE
    writer_.join();
  }
  int readingEnd() const { return reading_; }
  std::string path() const { return "/proc/self/fd/" + std::to_string(reading_); }

 private:
  int reading_ = -1;
  std::thread writer_;
};

// A write may take fewer bytes than asked, so each turn goes on from what was written. An error
// ends it quietly, as when the reader has gone.
void writeAll(int descriptor, const std::vector<std::uint8_t>& bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t count = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (count <= 0) return;
    written += static_cast<std::size_t>(count);
  }
}

// The setting holds for the whole process, feeder threads included; by default the signal would
// end the test program.
class PipedInput : public ::testing::Test {
 protected:
  // A reader of a closed pipe gets EPIPE instead of the signal.
  void SetUp() override { ::signal(SIGPIPE, SIG_IGN); }
};

TEST_F(PipedInput, EveryReaderOfAnInputThatCannotBeReadTwiceSeesTheWholePicture) {
  TemporaryFolder folder;
  const Picture picture = gradient(300, 200);
  const std::vector<std::uint8_t> png = encodePng(picture);
  writeFile(folder / "file.png", png);
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);

  const struct {
    const char* name;
    // Starts the feeder the case needs, in variables that outlive the input, and returns the path
    // to open.
    std::function<std::string(std::optional<FedPipe>&, std::thread&)> open;
  } cases[] = {
      {"regular file", [&](auto&, auto&) { return folder / "file.png"; }},
      {"pipe",
       [&](std::optional<FedPipe>& pipe, auto&) {
         pipe.emplace([&](int writing) { writeAll(writing, png); });
         return pipe->path();
       }},
      {"FIFO",
       [&](auto&, std::thread& feeder) {
         feeder = std::thread([&] {
           // Opening a FIFO for writing blocks until someone opens it for reading. PictureInput
           // does so only after this function returns, hence the thread.
           const int writing = ::open((folder / "fifo").c_str(), O_WRONLY | O_CLOEXEC);
           writeAll(writing, png);
           ::close(writing);
         });
         return folder / "fifo";
       }},
  };
  for (const auto& c : cases) {
    std::optional<FedPipe> pipe;
    std::thread feeder;
    {
      // The inner block closes the readers and the input before the feeder is joined and the pipe
      // destroyed.
      const PictureInput input(c.open(pipe, feeder));
      EXPECT_EQ(input.format().name(), "PNG") << c.name;
      EXPECT_EQ(input.header()->width, 300) << c.name;
      // Two readers at once, as a measuring pass and an inverting pass.
      const std::unique_ptr<PictureReader> first = input.openReader();
      const std::unique_ptr<PictureReader> second = input.openReader();
      // The reader opened last is drained first, so neither may take bytes from the other.
      EXPECT_TRUE(samePixels(readWholePicture(*second), picture)) << c.name;
      EXPECT_TRUE(samePixels(readWholePicture(*first), picture)) << c.name;
    }
    if (feeder.joinable()) feeder.join();
  }
}

TEST_F(PipedInput, StandardInputIsNamedByADash) {
  const Picture picture = gradient(40, 30);
  const std::vector<std::uint8_t> jpeg = encodeJpeg(picture);
  FedPipe pipe([&](int writing) { writeAll(writing, jpeg); });
  const int savedInput = ::dup(STDIN_FILENO);
  ASSERT_EQ(::dup2(pipe.readingEnd(), STDIN_FILENO), STDIN_FILENO);
  std::optional<Picture> read;
  // Nothing may leave the test before descriptor 0 is put back, so every exception stops here and
  // shows below as an empty read.
  try {
    read = PictureInput("-").readPicture();
  } catch (...) {
  }
  ::dup2(savedInput, STDIN_FILENO);
  ::close(savedInput);
  ASSERT_TRUE(read);
  EXPECT_TRUE(samePixels(*read, decodeJpeg(jpeg)));
}

TEST_F(PipedInput, AnEndlessInputStopsAtTheLimit) {
  // A JPEG's first bytes, then zeros for ever.
  FedPipe pipe([](int writing) {
    std::vector<std::uint8_t> chunk(65536, 0);
    // These bytes pass for a JPEG; zeros alone would be refused at once, as in the test below, and
    // never reach the limit.
    writeAll(writing, {0xFF, 0xD8, 0xFF, 0xE0});
    while (::write(writing, chunk.data(), chunk.size()) > 0) {
    }
  });
  try {
    // The limit is 1 MiB, so the test need not read up to the default.
    PictureInput input(pipe.path(), pictureFormats(), 1 << 20);
    ADD_FAILURE() << "an endless input was read";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(failure.what(), cannotOpenText(pipe.path(), EFBIG));
  }
}

// Reading on to the limit would end in a FileFailure instead, which jpegFailureCode lets through.
TEST_F(PipedInput, AnEndlessInputThatIsNoPictureFailsAtItsFirstBytes) {
  // Fails at once, long before the default limit of a quarter of memory.
  EXPECT_EQ(jpegFailureCode([] { PictureInput input("/dev/zero"); }), 53);
}

}  // namespace
}  // namespace unveil
