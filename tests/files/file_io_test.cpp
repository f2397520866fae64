/*
 * Runs reading and saving against a real temporary folder and checks bytes, permissions, message
 * texts and the names left behind. Most save tests put an earlier file in place, save over it
 * through replaceFile or a FileReplacement, then compare contents and folder listing, so a stray
 * temporary file fails them as surely as wrong bytes do. Failures come from real system
 * conditions: missing paths, permission bits, a file size limit, a signal sent to a forked child.
 * The umask and the switch that avoids unnamed files belong to the whole process, so tests that
 * change them in the test process put them back.
 */
#include "file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "failure.h"
#include "picture_input.h"
#include "temporary_names.h"
#include "test_files.h"

namespace unveil {
namespace {

namespace fs = std::filesystem;
using testing::contentsOf;

// Bytes of two different seeds differ at every index, so old and new contents cannot be mistaken
// for each other even in part. The step 31 is odd, so 256 consecutive bytes take each value once
// before the pattern repeats.
std::vector<std::uint8_t> patternBytes(std::size_t count, std::uint8_t seed) {
  std::vector<std::uint8_t> bytes(count);
  for (std::size_t index = 0; index < count; ++index) {
    // The cast keeps the low eight bits: seed 7 at index 9 gives 286, stored as 30.
    bytes[index] = static_cast<std::uint8_t>(index * 31 + seed);
  }
  return bytes;
}

// The whole message is compared, spacing included. The reason is taken from strerror at run time
// because its wording depends on the system and locale.
std::string cannotCreate(const std::string& path, int error) {
  return "ファイル \"" + path + "\" を作成できません。" + std::strerror(error);
}

// Saves hide their new files under a name from the start, as on a file
// system without unnamed files, while it lives.
class UnnamedFilesAvoided {
 public:
  explicit UnnamedFilesAvoided(bool avoided) { avoidUnnamedFiles(avoided); }
  // Goes back to false, not to the state before construction, so two of these must not overlap.
  ~UnnamedFilesAvoided() { avoidUnnamedFiles(false); }
  // A copy's destructor would turn the switch off while the original still lives.
  UnnamedFilesAvoided(const UnnamedFilesAvoided&) = delete;
  UnnamedFilesAvoided& operator=(const UnnamedFilesAvoided&) = delete;
};

class FileIo : public ::testing::Test {
 protected:
  // The names in the folder: a failed or finished save leaves no temporary
  // file behind.
  std::vector<std::string> namesInFolder() const { return temporary_.names(); }

  testing::TemporaryFolder temporary_;
  // Bound to the path inside temporary_, so it must stay declared after it: members are
  // initialised in declaration order.
  const fs::path& folder_ = temporary_.path();
};

// What an input that cannot be read twice is read with: all of it, up to
// the limit.
TEST_F(FileIo, ReadsToTheEndWithinTheLimit) {
  const fs::path path = folder_ / "picture.jpg";
  const std::vector<std::uint8_t> bytes = patternBytes(200000, 7);
  testing::writeFile(path, bytes);
  // The unnamed stream creates the file and closes it at the end of the statement.
  std::ofstream(folder_ / "empty", std::ios::binary);
  const auto readAll = [](const fs::path& file, std::size_t limit) {
    Descriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return readToEnd(descriptor.get(), file, limit);
  };
  // The limit is inclusive: 200000 bytes pass a limit of 200000, and below the same file fails at
  // 199999. An empty file passes even a limit of 0.
  EXPECT_EQ(readAll(path, bytes.size()), bytes);
  EXPECT_TRUE(readAll(folder_ / "empty", 0).empty());
  try {
    readAll(path, bytes.size() - 1);
    ADD_FAILURE() << "read past the limit";
  } catch (const FileFailure& failure) {
    EXPECT_EQ(std::string(failure.what()),
              "ファイル " + path.string() + " は開けません。 " + std::strerror(EFBIG) + " ");
  }
}

TEST_F(FileIo, OpeningAnInputFailsWithThePathAndTheSystemsReason) {
  struct Case {
    const char* name;
    std::string path;
    int error;
  };
  // A folder can be opened read-only without an error, so EISDIR has to come from a step after the
  // open.
  const Case cases[] = {
      {"missing file", (folder_ / "missing.jpg").string(), ENOENT},
      {"missing folder", (folder_ / "nowhere" / "a.jpg").string(), ENOENT},
      {"folder", folder_.string(), EISDIR},
  };
  for (const Case& c : cases) {
    try {
      // The constructor alone must fail; nothing is asked of the input afterwards.
      PictureInput input(c.path);
      ADD_FAILURE() << c.name << " was read";
    } catch (const FileFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "ファイル " + c.path + " は開けません。 " + std::strerror(c.error) + " ")
          << c.name;
    }
  }
}

TEST_F(FileIo, SavingCreatesExactlyTheNamedFile) {
  // Fixes the expected mode whatever mask the tests run under: 0666 without 022 is 0644.
  const mode_t previousMask = umask(022);
  const fs::path path = folder_ / "result";  // no extension added
  const std::vector<std::uint8_t> bytes = patternBytes(1000, 3);
  replaceFile(path, bytes);
  // Restored ahead of the checks, since a failing ASSERT returns from the test at once.
  umask(previousMask);

  EXPECT_EQ(contentsOf(path), bytes);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result"});
  struct stat status {};
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  // The mask 07777 drops the file type but keeps the set-id and sticky bits, which must therefore
  // be clear.
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST_F(FileIo, SavingReplacesAnEarlierFileAndKeepsItsPermissions) {
  const fs::path path = folder_ / "result.jpg";
  replaceFile(path, patternBytes(5000, 1));
  // A mode other than the 0644 a new file gets under the usual mask, so that keeping it can be
  // told from creating afresh.
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);

  // Shorter than the 5000 bytes before it, so a tail of the earlier file would show.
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

  // Renaming over the link's own path would turn the link into a plain file; the save has to find
  // the target first.
  replaceFile(link, patternBytes(20, 2));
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
    // A temporary file could also have been left inside the folder that the save was aimed at.
    EXPECT_TRUE(fs::is_empty(folder_ / "folder")) << c.name;
  }
}

TEST_F(FileIo, AReadOnlyFileIsNotReplaced) {
  if (geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const fs::path path = folder_ / "kept.jpg";
  replaceFile(path, patternBytes(10, 1));
  // Renaming over a file needs write permission on its folder, not on the file, so these bits
  // alone would not stop a replacement; the save has to refuse by itself.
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
// it was.
TEST_F(FileIo, AFailedWriteLeavesTheEarlierFileIntact) {
  const fs::path path = folder_ / "result.jpg";
  const std::vector<std::uint8_t> earlier = patternBytes(3000, 9);
  replaceFile(path, earlier);

  // Stays empty if the save goes through, so the comparison below also catches a missing failure.
  std::string message;
  try {
    // Declared inside the try block so that it is destroyed before the handler and the checks run.
    const testing::FileSizeLimit limit(1024);
    replaceFile(path, patternBytes(4096, 4));
  } catch (const FileFailure& failure) {
    message = failure.what();
  }

  EXPECT_EQ(message, cannotCreate(path.string(), EFBIG));
  EXPECT_EQ(contentsOf(path), earlier);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
}

// A pipe or a device cannot be replaced by renaming: it takes the bytes.
TEST_F(FileIo, APipeTakesTheBytesInPlace) {
  const fs::path pipe = folder_ / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  // Opened before the save, because opening a pipe for writing waits for a reader. O_NONBLOCK lets
  // this open return with no writer yet, and the 100 bytes fit the pipe's buffer, so one thread
  // can write and then read.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  replaceFile(pipe, patternBytes(100, 5));

  // Room for more than the 100 bytes expected, so surplus output shows in the count.
  std::vector<std::uint8_t> received(200);
  const ssize_t count = read(reader, received.data(), received.size());
  close(reader);
  ASSERT_EQ(count, 100);
  received.resize(100);
  EXPECT_EQ(received, patternBytes(100, 5));
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"pipe"});
}

// Pieces land in order, a seek back writes over what was written (as a
// TIFF writer does), and only commit() puts them under the name.
TEST_F(FileIo, ACommittedReplacementReplacesTheFile) {
  const fs::path path = folder_ / "result.jpg";
  replaceFile(path, patternBytes(5000, 1));
  FileReplacement replacement(path);
  ASSERT_TRUE(replacement.seekable());
  replacement.write(patternBytes(100, 2));
  const std::vector<std::uint8_t> stream = {'s', 't', 'r', 'e', 'a', 'm'};
  replacement.write(stream);
  replacement.write(patternBytes(50, 3));
  replacement.seek(10);
  replacement.write(stream);
  // Six bytes written from offset 10 end at 16, while the size stays 100 + 6 + 50 = 156: writing
  // after a seek back neither extends nor cuts the file.
  EXPECT_EQ(replacement.position(), 16u);
  EXPECT_EQ(replacement.size(), 156u);
  EXPECT_EQ(contentsOf(path), patternBytes(5000, 1)) << "replaced before commit";

  replacement.commit();
  std::vector<std::uint8_t> expected = patternBytes(100, 2);
  std::copy(stream.begin(), stream.end(), expected.begin() + 10);
  expected.insert(expected.end(), stream.begin(), stream.end());
  const std::vector<std::uint8_t> last = patternBytes(50, 3);
  expected.insert(expected.end(), last.begin(), last.end());
  EXPECT_EQ(contentsOf(path), expected);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
}

TEST_F(FileIo, AnAbandonedReplacementLeavesNoTrace) {
  struct Case {
    const char* name;
    std::optional<std::vector<std::uint8_t>> earlier;
    std::size_t written;
  };
  const Case cases[] = {
      {"earlier file, nothing written", patternBytes(700, 1), 0},
      {"earlier file, more than a buffer written", patternBytes(700, 1), 100000},
      {"no earlier file", std::nullopt, 100000},
  };
  for (const Case& c : cases) {
    const fs::path path = folder_ / "result.jpg";
    // Each case starts with the name free, whatever the one before left.
    fs::remove(path);
    if (c.earlier) testing::writeFile(path, *c.earlier);
    try {
      FileReplacement replacement(path);
      replacement.write(patternBytes(c.written, 5));
      // Leaves the scope without commit(), as a failing encoder would, so the cleanup falls to the
      // destructor during unwinding.
      throw std::runtime_error("the encoder stopped");
    } catch (const std::runtime_error&) {
    }
    if (c.earlier) {
      EXPECT_EQ(contentsOf(path), *c.earlier) << c.name;
      EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"}) << c.name;
    } else {
      EXPECT_TRUE(namesInFolder().empty()) << c.name;
    }
  }
}

// The write fits the stream's buffer and fails only when commit() flushes
// it; the new file is gone at once, not only when the replacement is.
TEST_F(FileIo, AFailedCommitRemovesTheNewFileAtOnce) {
  const fs::path path = folder_ / "result.jpg";
  const std::vector<std::uint8_t> earlier = patternBytes(3000, 9);
  replaceFile(path, earlier);

  // Outside the try block, so it is still alive when the folder is listed and its destructor
  // cannot be what removed the file.
  FileReplacement replacement(path);
  replacement.write(patternBytes(2000, 4));
  std::string message;
  try {
    const testing::FileSizeLimit limit(1024);
    replacement.commit();
  } catch (const FileFailure& failure) {
    message = failure.what();
  }
  EXPECT_EQ(message, cannotCreate(path.string(), EFBIG));
  EXPECT_EQ(contentsOf(path), earlier);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
}

// A save killed before its commit (the user's kill -9, the out-of-memory
// killer) leaves the earlier file and nothing beside it.
TEST_F(FileIo, AKilledSaveLeavesNothingBehind) {
#ifdef O_TMPFILE
  // SIGKILL cannot be caught, so a file with a name would stay behind; the test makes sense only
  // where the folder's file system offers unnamed ones.
  const int probe = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "this file system has no unnamed files: " << std::strerror(errno);
  ::close(probe);
#else
  GTEST_SKIP() << "no unnamed files on this system";
#endif
  const fs::path path = folder_ / "result.jpg";
  const std::vector<std::uint8_t> earlier = patternBytes(3000, 9);
  testing::writeFile(path, earlier);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child must never return into the test framework. Killing itself here also skips every
  // destructor, leaving the cleanup to the system.
  if (child == 0) {
    FileReplacement replacement(path);
    replacement.write(patternBytes(200000, 4));
    ::kill(::getpid(), SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Rules out a child that ended early through an error, which would make the checks below prove
  // nothing.
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_EQ(contentsOf(path), earlier);
  EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"});
}

// A save that keeps an existing file checks and commits in one step: a
// file that another program puts under the name while the new one is
// written stays, and the new one is removed. With an unnamed new file and
// with a hidden one.
TEST_F(FileIo, KeepingAnExistingFileKeepsOneMadeMeanwhile) {
  enum class Taken { Never, Before, Meanwhile, MeanwhileByALinkToNothing };
  const struct {
    const char* name;
    Taken taken;
  } cases[] = {
      {"a free name", Taken::Never},
      {"a name taken before", Taken::Before},
      {"a name taken while writing", Taken::Meanwhile},
      {"a link to nothing made while writing", Taken::MeanwhileByALinkToNothing},
  };
  const std::vector<std::uint8_t> theirs = patternBytes(300, 8);
  const std::vector<std::uint8_t> ours = patternBytes(100000, 2);
  for (const bool hidden : {false, true}) {
    const UnnamedFilesAvoided avoided(hidden);
    for (const auto& c : cases) {
      const std::string name = std::string(c.name) + (hidden ? ", hidden new file" : "");
      const fs::path path = folder_ / "result.jpg";
      // Removes a link itself rather than what it points to, so the dangling link of the last case
      // goes too.
      fs::remove(path);
      if (c.taken == Taken::Before) testing::writeFile(path, theirs);
      bool nameTaken = false;
      try {
        // Inside the try block, so for a name taken before, the refusal may come from here or from
        // commit().
        FileReplacement replacement(path, ExistingFile::Keep);
        replacement.write(ours);
        if (c.taken == Taken::Meanwhile) testing::writeFile(path, theirs);
        // A check that follows links would report this name as free, yet it is taken.
        if (c.taken == Taken::MeanwhileByALinkToNothing) fs::create_symlink("nowhere", path);
        replacement.commit();
      } catch (const NameTaken&) {
        nameTaken = true;
      }
      EXPECT_EQ(nameTaken, c.taken != Taken::Never) << name;
      // Holds in each case: the one name is the new file, the other program's file or the link.
      EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"}) << name;
      if (c.taken == Taken::MeanwhileByALinkToNothing) {
        EXPECT_TRUE(fs::is_symlink(path)) << name;
        // Creating the file through the link would have made its target.
        EXPECT_FALSE(fs::exists(folder_ / "nowhere")) << name;
      } else {
        EXPECT_EQ(contentsOf(path), c.taken == Taken::Never ? ours : theirs) << name;
      }
    }
  }
}

// Where the file system has no unnamed files, a save ended by Ctrl-C,
// kill or a closed terminal removes its hidden file on the way out, and the
// program still ends by that signal.
TEST_F(FileIo, ATerminatingSignalRemovesTheHiddenFile) {
  const fs::path path = folder_ / "result.jpg";
  const std::vector<std::uint8_t> earlier = patternBytes(3000, 9);
  testing::writeFile(path, earlier);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // The child reports through this pipe once it has written; a signal sent earlier could arrive
    // before there is a hidden file to remove.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Set after the fork, so the switch and the signal handling change in the child alone.
      avoidUnnamedFiles(true);
      removeTemporariesOnTermination();
      FileReplacement replacement(path);
      replacement.write(patternBytes(200000, 4));
      const char byte = 1;
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &byte, 1);
      // Keeps the replacement alive and uncommitted until the signal comes, and keeps the child
      // out of the rest of the test.
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's own write end closed, a child that dies before reporting makes this read
    // return 0 instead of waiting forever.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << strsignal(signal);
    ::close(ready[0]);
    // The earlier file and the hidden one. Without this check the test would pass even if no
    // hidden file had ever existed.
    EXPECT_EQ(namesInFolder().size(), 2u) << strsignal(signal) << ": no hidden file to remove";
    ::kill(child, signal);
    int status = 0;
    // Waiting for the child's end also ensures that its cleanup is over before the folder is
    // listed.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << strsignal(signal);
    EXPECT_EQ(contentsOf(path), earlier) << strsignal(signal);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"result.jpg"}) << strsignal(signal);
  }
}

}  // namespace
}  // namespace unveil
