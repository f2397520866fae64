/*
 * Checks readWholeFile and replaceFile on real files, in a folder made anew for each test and
 * removed after it. Reading is judged by the bytes and by the exact failure text; saving by the
 * bytes under the name, by the names left in the folder and, in some tests, by the file's
 * permissions or kind. Tests that change process-wide state, such as the umask or the file-size
 * limit, put it back before they compare results.
 */
#include "file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "failure.h"

namespace unveil {
namespace {

namespace fs = std::filesystem;

// Repeatable bytes: 31 is odd, so the values run through all 256 before they repeat, and two seeds
// differ at every index. Seed 7 begins 7, 38, 69.
std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t index = 0; index < count; ++index) {
    bytes[index] = static_cast<std::uint8_t>(index * 31 + seed);
  }
  return bytes;
}

// Reads through a standard stream and not through readWholeFile, so the saving tests do not rest
// on the other function under test. A file that cannot be opened comes back empty.
std::vector<std::uint8_t> contentsOf(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

std::string cannotCreate(const std::string& path, int error) {
  return "ファイル \"" + path + "\" を作成できません。" + std::strerror(error);
}

class FileIo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "unveil-file-io-XXXXXX").string();
    // mkdtemp writes the unique suffix over the X's in the buffer, so folder_ can only be set from
    // the string afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The names in the folder: a failed or finished save leaves no temporary
  // file behind.
  std::vector<std::string> namesInFolder() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(FileIo, ReadsTheWholeFile) {
  const fs::path path = folder_ / "picture.jpg";
  const std::vector<std::uint8_t> bytes = patternBytes(200000, 7);
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  EXPECT_EQ(readWholeFile(path), bytes);

  std::ofstream(folder_ / "empty", std::ios::binary);
  EXPECT_TRUE(readWholeFile(folder_ / "empty").empty());
}

TEST_F(FileIo, ReadingFailsWithThePathAndTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  // On Linux a folder can be opened read-only and read() then fails with EISDIR, yet the folder
  // case expects the same words as a failed open.
  const Case cases[] = {
      {"missing file", (folder_ / "missing.jpg").string(), ENOENT},
      {"missing folder", (folder_ / "nowhere" / "a.jpg").string(), ENOENT},
      {"folder", folder_.string(), EISDIR},
  };
  for (const Case& c : cases) {
    try {
      readWholeFile(c.path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "ファイル " + c.path + " は開けません。 " + std::strerror(c.error) + " ")
          << c.name;
    }
  }
}

TEST_F(FileIo, SavingCreatesExactlyTheNamedFile) {
  // A new file's mode depends on the umask, so it is fixed for the call: 0666 without 022 is 0644.
  // The 0600 that mkstemp gives a temporary file would show here.
  const mode_t previousMask = umask(022);
  const fs::path path = folder_ / "result";  // no extension added
  const std::vector<std::uint8_t> bytes = patternBytes(1000, 3);
  replaceFile(path, bytes);
  umask(previousMask);

  EXPECT_EQ(contentsOf(path), bytes);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(FileIo, SavingReplacesAnEarlierFileAndKeepsItsPermissions) {
  const fs::path path = folder_ / "result.jpg";
  replaceFile(path, patternBytes(5000, 1));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  // Shorter than the 5000 bytes it replaces: overwriting without truncation would leave 4700 old
  // bytes at the end.
  const std::vector<std::uint8_t> shorter = patternBytes(300, 2);
  replaceFile(path, shorter);
  EXPECT_EQ(contentsOf(path), shorter);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

TEST_F(FileIo, SavingThroughALinkReplacesTheFileItNames) {
  const fs::path target = folder_ / "target.jpg";
  const fs::path link = folder_ / "link.jpg";
  replaceFile(target, patternBytes(10, 1));
  fs::create_symlink(target, link);

  replaceFile(link, patternBytes(20, 2));
  // A rename onto the link's own name would make it a plain file and leave the target with its 10
  // old bytes.
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(contentsOf(target), patternBytes(20, 2));
}

TEST_F(FileIo, FailedSavesReportTheReasonAndLeaveNoFile) {
  fs::create_directory(folder_ / "folder");
  std::ofstream(folder_ / "plain") << "earlier";
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  const Case cases[] = {
      {"missing folder", (folder_ / "nowhere" / "a.jpg").string(), ENOENT},
      {"a folder of that name", (folder_ / "folder").string(), EISDIR},
      {"a name below a file", (folder_ / "plain" / "a.jpg").string(), ENOTDIR},
  };
  for (const Case& c : cases) {
    try {
      replaceFile(c.path, patternBytes(10, 0));
      ADD_FAILURE() << c.name << " was saved";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(std::string(failure.what()), cannotCreate(c.path, c.error)) << c.name;
    }
    EXPECT_EQ(namesInFolder(), (std::vector<std::string>{"folder", "plain"})) << c.name;
    EXPECT_TRUE(fs::is_empty(folder_ / "folder")) << c.name;
  }
}

TEST_F(FileIo, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const fs::path path = folder_ / "kept.jpg";
  replaceFile(path, patternBytes(10, 1));
  // A rename needs write permission on the folder, not on the file it replaces, so by itself it
  // would succeed here. Expecting EACCES means that the file's own mode must count.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  try {
    replaceFile(path, patternBytes(20, 2));
    ADD_FAILURE() << "a read-only file was replaced";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), cannotCreate(path.string(), EACCES));
  }
  EXPECT_EQ(contentsOf(path), patternBytes(10, 1));
}

// A write that fails part way (the disk full) must leave the earlier file as
// it was. The process's file-size limit makes the write fail with EFBIG,
// which holds also for root, whom permission bits would not stop.
TEST_F(FileIo, AFailedWriteLeavesTheEarlierFileIntact) {
  const fs::path path = folder_ / "result.jpg";
  const std::vector<std::uint8_t> earlier = patternBytes(3000, 9);
  replaceFile(path, earlier);

  struct rlimit previous {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // By default SIGXFSZ ends the process. It is ignored before the limit drops, so that the write
  // past the limit returns EFBIG instead.
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = previous;
  // Only the soft limit drops; the hard one stays, so that an unprivileged process may raise it
  // again. The first 1024 of the 4096 bytes still fit, which makes the write fail part way.
  small.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    replaceFile(path, patternBytes(4096, 4));
  } catch (const FileFailure& failure) {
    message = failure.what();
  }
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(message, cannotCreate(path.string(), EFBIG));
  EXPECT_EQ(contentsOf(path), earlier);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
}

// A pipe or a device cannot be replaced by renaming: it takes the bytes.
TEST_F(FileIo, APipeTakesTheBytesInPlace) {
  const fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // The reading end must be open first: without a reader, opening a pipe for writing blocks, or
  // fails if non-blocking. O_NONBLOCK lets this open return before there is a writer. The 100
  // bytes fit in the pipe's buffer, so replaceFile can finish before anything is read.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  replaceFile(pipe, patternBytes(100, 5));

  std::vector<std::uint8_t> received(200);
  const ssize_t count = read(reader, received.data(), received.size());
  close(reader);
  ASSERT_EQ(count, 100);
  received.resize(100);
  EXPECT_EQ(received, patternBytes(100, 5));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"pipe"});
}

}  // namespace
}  // namespace unveil
