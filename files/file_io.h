#pragma once

// Reading inputs whole and replacing files safely, with the window's
// messages (failure.h).

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "byte_sink.h"
#include "byte_source.h"
#include "failure.h"
#include "picture_format.h"
#include "temporary_names.h"

namespace unveil {

// The name that stands for standard input (as an input) or standard output
// (as an output), as in POSIX tools.
inline constexpr const char* kStandardStreamName = "-";
inline bool namesStandardStream(const std::string& path) {
  return path == kStandardStreamName;
}

// The largest input read whole into memory: past a quarter of the memory
// there is no room left to decode it, and a device such as /dev/zero never
// ends.
std::size_t largestReadableFile();

// Sees an input's first bytes (the kBytesToRecognise that tell its format,
// or all of a shorter input) before the rest is read, and throws to stop
// the reading.
using FirstBytesCheck = std::function<void(std::span<const std::uint8_t>)>;

// The bytes from the descriptor's position to its end, at most `limit` of
// them: a longer input fails with EFBIG, a regular file before anything is
// read. Throws cannotOpenFailure, or what the check throws.
std::vector<std::uint8_t> readToEnd(int descriptor, const std::string& path, std::size_t limit,
                                    const FirstBytesCheck& checkFirstBytes = {});

// An open file descriptor, closed with its owner.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  // Hands the descriptor over to an owner that closes it, such as a stream.
  void release() { descriptor_ = -1; }
  // Closes now, for the error that close itself may report; 0 or errno.
  int close() {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

// What a FileReplacement does with a file that already has the name.
enum class ExistingFile {
  Replace,
  // Left as it is, also one that another program creates while the new
  // file is written: the new file is then removed, never renamed over it.
  Keep,
};

// Thrown by a FileReplacement that keeps an existing file when the name is
// taken, at its construction or at its commit.
class NameTaken : public std::runtime_error {
 public:
  explicit NameTaken(const std::string& path) : std::runtime_error("'" + path + "' exists") {}
};

// Makes every FileReplacement from now on hide its new file under a name
// from the start, as where the file system has no unnamed files: for the
// tests of that way.
void avoidUnnamedFiles(bool avoid);

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so an existing file survives any failure. Throws cannotCreateFailure.
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

// replaceFile in pieces: the bytes go to a new file in the target's folder,
// written as to any ByteSink, and only commit() flushes it to disk and
// renames it over the target. Destroyed
// without a successful commit(), it removes the new file, so an abandoned or
// failed output leaves an earlier file exactly as it was and no partial file.
//
// The new file has no name until commit() (O_TMPFILE), so even a process
// killed mid-way leaves nothing behind; commit() links it under a fresh
// hidden name and renames that over the target. Where the file system has
// no unnamed files, the new file is hidden under such a name from the start;
// a program that removes such files on a terminating signal
// (temporary_names.h, as unveil-cli does) then leaves one behind only when
// killed by SIGKILL or a crash.
//
// With ExistingFile::Keep the check and the commit are one step: the
// unnamed file is linked under the target's name, which fails where the
// name is taken, and a hidden one is renamed without replacing (or linked
// where the file system cannot, or, on one without links either, renamed
// after a last look); when the name was taken meanwhile, commit() removes
// the new file and throws NameTaken.
//
// Saving to "-" writes to standard output, as to a pipe. Saving to a
// symbolic link replaces the file it names; a replaced file keeps
// its owner (where allowed) and permissions, a new one gets the umask's. A
// pipe or device cannot be renamed over: it is opened at construction and
// takes the bytes as they are written, so there an abandoned output has
// already delivered what was written; only a new file can be seeked in.
//
// Every failure is cannotCreateFailure with the path as given; a name
// taken under ExistingFile::Keep is NameTaken.
class FileReplacement final : public ByteSink {
 public:
  explicit FileReplacement(const std::string& path, ExistingFile existing = ExistingFile::Replace);
  ~FileReplacement() override;
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The path as given, for messages.
  const std::string& path() const { return path_; }
  // Whether the bytes can still be written: until commit().
  bool open() const { return stream_ != nullptr; }

  void write(std::span<const std::uint8_t> bytes) override;
  bool seekable() const override { return unnamed_ || !temporaryPath_.empty(); }
  void seek(std::uint64_t position) override;
  std::uint64_t position() const override { return position_; }
  std::uint64_t size() const override { return size_; }
  // After a failure the new file is already removed.
  void commit();

 private:
  void discard();
  // Puts the new file under the target's name, unless it is taken.
  void publishWithoutReplacing();

  std::string path_;
  ExistingFile existing_;
  bool unnamed_ = false;         // the new file has no name yet
  std::string temporaryPath_;    // its hidden name; empty when in place, unnamed or renamed
  TemporaryName temporaryName_;  // the hidden name, for a signal to remove
  std::string target_;
  std::FILE* stream_ = nullptr;
  std::uint64_t position_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace unveil
