#pragma once

// Whole-file reading and safe replacing of files, with the window's messages.

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "failure.h"

namespace unveil {

// The name that stands for standard input (as an input) or standard output
// (as an output), as in POSIX tools.
inline constexpr const char* kStandardStreamName = "-";
inline bool namesStandardStream(const std::string& path) {
  return path == kStandardStreamName;
}

// "ファイル <path> は開けません。 <reason> ": a file that cannot be opened or
// read, with the system's reason for the errno value.
FileFailure cannotOpenFailure(const std::string& path, int error);

// "ファイル "<path>" を作成できません。<reason>": a file that cannot be
// created or written.
FileFailure cannotCreateFailure(const std::string& path, int error);

// The largest input read whole into memory: past a quarter of the memory
// there is no room left to decode it, and a device such as /dev/zero never
// ends.
std::size_t largestReadableFile();

// Sees an input's first bytes (kFirstBytesToCheck of them, or all of a
// shorter input) before the rest is read, and throws to stop the reading.
using FirstBytesCheck = std::function<void(std::span<const std::uint8_t>)>;
inline constexpr std::size_t kFirstBytesToCheck = 16;

// The bytes from the descriptor's position to its end, at most `limit` of
// them: a longer input fails with EFBIG, a regular file before anything is
// read. Throws cannotOpenFailure, or what the check throws.
std::vector<std::uint8_t> readToEnd(int descriptor, const std::string& path, std::size_t limit,
                                    const FirstBytesCheck& checkFirstBytes = {});

// The whole file, up to largestReadableFile(). Throws cannotOpenFailure, or
// what the check throws.
std::vector<std::uint8_t> readWholeFile(const std::string& path,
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

struct StdioFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

// The file as a stdio stream for reading from its start, for decoders that
// take it in pieces. Fails as readWholeFile does; a folder fails with EISDIR
// here rather than at the first read.
StdioFile openFileForReading(const std::string& path);

// Writes the bytes to a temporary file in the same folder and renames it over
// path, so an existing file survives any failure. Throws cannotCreateFailure.
void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes);

// replaceFile in pieces: the bytes go to a new file in the target's folder,
// through write() or through stream() (for jpeg_stdio_dest), and only
// commit() flushes it to disk and renames it over the target. Destroyed
// without a successful commit(), it removes the new file, so an abandoned or
// failed output leaves an earlier file exactly as it was and no partial file.
//
// The new file has no name until commit() (O_TMPFILE), so even a process
// killed mid-way leaves nothing behind; commit() links it under a fresh
// hidden name and renames that over the target. Where the file system has
// no unnamed files, the new file is hidden under such a name from the start.
//
// Saving to "-" writes to standard output, as to a pipe. Saving to a
// symbolic link replaces the file it names; a replaced file keeps
// its owner (where allowed) and permissions, a new one gets the umask's. A
// pipe or device cannot be renamed over: it is opened at construction and
// takes the bytes as they are written, so there an abandoned output has
// already delivered what was written.
//
// Every failure is cannotCreateFailure with the path as given.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The path as given, for messages.
  const std::string& path() const { return path_; }
  // Open until commit() or destruction; null after commit().
  std::FILE* stream() const { return stream_; }

  void write(std::span<const std::uint8_t> bytes);
  // After a failure the new file is already removed.
  void commit();

 private:
  void discard();

  std::string path_;
  bool unnamed_ = false;       // the new file has no name yet
  std::string temporaryPath_;  // its hidden name; empty when in place, unnamed or renamed
  std::string target_;
  std::FILE* stream_ = nullptr;
};

}  // namespace unveil
