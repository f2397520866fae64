#include "picture_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>

#include "file_io.h"
#include "format_registry.h"

namespace unveil {
namespace {

// A stdio stream over a regular file that reads with pread from its own
// position, so that several streams over one open file never move each
// other; its descriptor is a duplicate, closed with the stream.
struct PositionedFile {
  int descriptor;
  off64_t start;
  off64_t position;
};

ssize_t readPositioned(void* cookie, char* buffer, std::size_t size) {
  auto* file = static_cast<PositionedFile*>(cookie);
  for (;;) {
    const ssize_t count = ::pread(file->descriptor, buffer, size, file->start + file->position);
    if (count < 0 && errno == EINTR) continue;
    if (count > 0) file->position += count;
    return count;
  }
}

int seekPositioned(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<PositionedFile*>(cookie);
  off64_t base = 0;
  if (whence == SEEK_CUR) base = file->position;
  if (whence == SEEK_END) {
    struct stat status {};
    if (::fstat(file->descriptor, &status) != 0) return -1;
    base = status.st_size - file->start;
  }
  if (base + *offset < 0) {
    errno = EINVAL;
    return -1;
  }
  file->position = base + *offset;
  *offset = file->position;
  return 0;
}

int closePositioned(void* cookie) {
  auto* file = static_cast<PositionedFile*>(cookie);
  const int result = ::close(file->descriptor);
  delete file;
  return result;
}

StdioFile streamFrom(int descriptor, std::int64_t start, const std::string& path) {
  const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
  if (duplicate < 0) throw cannotOpenFailure(path, errno);
  auto* file = new PositionedFile{duplicate, start, 0};
  const cookie_io_functions_t functions{readPositioned, nullptr, seekPositioned, closePositioned};
  std::FILE* stream = ::fopencookie(file, "rb", functions);
  if (stream == nullptr) {
    const int error = errno;
    closePositioned(file);
    throw cannotOpenFailure(path, error);
  }
  return StdioFile(stream);
}

// The first bytes of a regular file, as many as recognising it needs.
std::vector<std::uint8_t> firstBytesOfFile(int descriptor, std::int64_t start,
                                           const std::string& path) {
  std::vector<std::uint8_t> bytes(kBytesToRecognise);
  std::size_t read = 0;
  while (read < bytes.size()) {
    const ssize_t count = ::pread(descriptor, bytes.data() + read, bytes.size() - read,
                                  start + static_cast<off64_t>(read));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) throw cannotOpenFailure(path, errno);
    if (count == 0) break;
    read += static_cast<std::size_t>(count);
  }
  bytes.resize(read);
  return bytes;
}

}  // namespace

PictureInput::PictureInput(const std::string& path, std::span<const PictureFormat* const> formats,
                           std::size_t byteLimit, InputWait wait)
    : path_(path),
      file_(namesStandardStream(path)
                ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                : ::open(path.c_str(),
                         O_RDONLY | O_CLOEXEC | (wait == InputWait::Never ? O_NONBLOCK : 0))) {
  if (file_.get() < 0) throw cannotOpenFailure(path, errno);
  struct stat status {};
  if (::fstat(file_.get(), &status) != 0) throw cannotOpenFailure(path, errno);
  if (S_ISDIR(status.st_mode)) throw cannotOpenFailure(path, EISDIR);

  // An input no format recognises is read by the fallback format, whose
  // reader says at once what is wrong with its first bytes.
  const auto recognise = [&](std::span<const std::uint8_t> firstBytes) {
    format_ = &formatByContent(firstBytes, formats);
    if (!format_->recognises(firstBytes)) format_->openReader(firstBytes);
  };
  if (S_ISREG(status.st_mode)) {
    // Standard input redirected from a file is read from where it stands.
    start_ = std::max<std::int64_t>(::lseek(file_.get(), 0, SEEK_CUR), 0);
    recognise(firstBytesOfFile(file_.get(), start_, path));
    return;
  }
  bytes_ = readToEnd(file_.get(), path, byteLimit, recognise);
  file_.close();
}

ByteSource PictureInput::source() const {
  if (file_.get() < 0) return std::span<const std::uint8_t>(bytes_);
  return ByteSource(streamFrom(file_.get(), start_, path_), path_);
}

std::optional<PictureHeader> PictureInput::header(ReadDepth depth) const {
  return format_->peekHeader(source(), depth);
}

std::size_t PictureInput::heldBytes() const {
  return bytes_.size();
}

std::unique_ptr<PictureReader> PictureInput::openReader(ReadDepth depth) const {
  return format_->openReader(source(), depth);
}

Picture PictureInput::readPicture() const {
  return readWholePicture(*openReader());
}

}  // namespace unveil
