#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
#include <thread>

#include "memory_size.h"

namespace unveil {
namespace {

[[noreturn]] void failToOpen(const std::string& path, int error) {
  throw cannotOpenFailure(path, error);
}

[[noreturn]] void failToCreate(const std::string& path, int error) {
  throw cannotCreateFailure(path, error);
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A symbolic link keeps pointing where it did: the file it names is replaced.
std::string followLink(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return path;
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return path;  // a dangling link is replaced by the file
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// Each thread draws its own names, so outputs may be created on several
// threads at once.
std::string randomSuffix() {
  thread_local std::minstd_rand generator(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() << 16) ^
      std::hash<std::thread::id>{}(std::this_thread::get_id())));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, 'a');
  for (char& letter : suffix) letter = kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// A fresh hidden name beside target, in the same folder so that renaming it
// over the target never crosses file systems.
std::string hiddenNameBeside(const std::string& target) {
  const std::string name = nameOf(target);
  const std::string stem = name.size() + 11 <= NAME_MAX ? "." + name + "." : ".unveil-save.";
  return folderOf(target) + "/" + stem + randomSuffix();
}

std::atomic<bool> unnamedFilesAvoided{false};

// Creates a new, empty, hidden file beside target, its name recorded for a
// signal to remove; mode 0666 lets the umask decide the permissions as for
// any new file. Returns the descriptor or -1 with errno set.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath,
                          TemporaryName& record) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = hiddenNameBeside(target);
    const int descriptor = record.create(temporaryPath, [&] {
      return ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    });
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// The folder of links that name this process's open files, which lets
// linkat name an unnamed file without privileges.
constexpr const char* kDescriptorLinks = "/proc/self/fd";

std::string descriptorLink(int descriptor) {
  return std::string(kDescriptorLinks) + "/" + std::to_string(descriptor);
}

// Creates a new, empty file without a name in target's folder, so that a
// save killed before its commit leaves nothing behind; permissions as in
// createTemporaryBeside. -1 where the kernel or the file system has no
// unnamed files, or where one could not be named later (no /proc), and for
// any other error, which the hidden file then meets with its own reason.
int createUnnamedBeside(const std::string& target) {
#ifdef O_TMPFILE
  if (unnamedFilesAvoided) return -1;
  if (::access(kDescriptorLinks, X_OK) != 0) return -1;
  return ::open(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
#else
  return -1;
#endif
}

// Gives the unnamed file the name path, which fails with EEXIST where the
// name is taken. Returns 0, or -1 with errno set.
int nameUnnamed(int descriptor, const std::string& path) {
  return ::linkat(AT_FDCWD, descriptorLink(descriptor).c_str(), AT_FDCWD, path.c_str(),
                  AT_SYMLINK_FOLLOW);
}

// Gives the unnamed file a fresh hidden name beside target, recorded for a
// signal to remove. linkat cannot replace an existing name, so the hidden
// name is then renamed over the target. Returns false with errno set.
bool nameUnnamedBeside(int descriptor, const std::string& target, std::string& temporaryPath,
                       TemporaryName& record) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = hiddenNameBeside(target);
    if (record.create(temporaryPath, [&] { return nameUnnamed(descriptor, temporaryPath); }) == 0)
      return true;
    if (errno != EEXIST) break;
  }
  temporaryPath.clear();
  return false;
}

// Whether renameat2's RENAME_NOREPLACE or link failed because the file
// system does not offer it, rather than for the names.
bool unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP ||
         error == EPERM;
}

// Renames from over to, unless to is taken. Returns 0, or -1 with errno
// set (EEXIST: to is taken).
int renameWithoutReplacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (!unsupported(errno)) return -1;
  // A second name made and the first removed is the same step.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (!unsupported(errno)) return -1;
  // A file system without either (FAT) leaves a moment between the look
  // and the rename.
  struct stat status {};
  if (::lstat(to.c_str(), &status) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// The replacement keeps the owner and permissions of the file it replaces.
// Where the system does not allow that, it stays a new file of this user with
// the umask's permissions, which is no reason to fail the save.
void keepOwnerAndPermissions(int descriptor, const struct stat& existing) {
  [[maybe_unused]] const int ownerResult = ::fchown(descriptor, existing.st_uid, existing.st_gid);
  [[maybe_unused]] const int modeResult = ::fchmod(descriptor, existing.st_mode & 07777);
}

// The errno of a stream that failed; a stream can fail without one.
int streamError() {
  return errno != 0 ? errno : EIO;
}

}  // namespace

std::size_t largestReadableFile() {
  const std::uint64_t memory = usableMemoryBytes();
  if (memory == 0) return std::size_t{1} << 30;
  return static_cast<std::size_t>(memory / 4);
}

std::vector<std::uint8_t> readToEnd(int descriptor, const std::string& path, std::size_t limit,
                                    const FirstBytesCheck& checkFirstBytes) {
  struct stat status {};
  if (::fstat(descriptor, &status) != 0) failToOpen(path, errno);
  if (S_ISDIR(status.st_mode)) failToOpen(path, EISDIR);
  const bool sized = S_ISREG(status.st_mode);
  if (sized && static_cast<std::uint64_t>(status.st_size) > limit) failToOpen(path, EFBIG);

  // A file of known size is read into one piece of that size (and a byte
  // more, to see its end); anything else into pieces that double, joined
  // once at the end, so the bytes read are never copied as they grow.
  constexpr std::size_t kFirstPiece = 64 * 1024;
  constexpr std::size_t kLargestPiece = 64 * 1024 * 1024;
  std::vector<std::vector<std::uint8_t>> pieces;
  std::size_t pieceSize = sized ? static_cast<std::size_t>(status.st_size) + 1 : kFirstPiece;
  std::size_t total = 0;
  std::size_t used = 0;
  bool checked = !checkFirstBytes;
  const auto check = [&] {
    checked = true;
    checkFirstBytes(std::span<const std::uint8_t>(pieces.front().data(), used));
  };
  pieces.emplace_back(pieceSize);
  for (;;) {
    if (used == pieces.back().size()) {
      pieceSize = std::min(pieceSize * 2, kLargestPiece);
      pieces.emplace_back(pieceSize);
      used = 0;
    }
    std::vector<std::uint8_t>& piece = pieces.back();
    const ssize_t count = ::read(descriptor, piece.data() + used, piece.size() - used);
    if (count < 0) {
      if (errno == EINTR) continue;
      failToOpen(path, errno);
    }
    if (count == 0) break;
    used += static_cast<std::size_t>(count);
    total += static_cast<std::size_t>(count);
    if (total > limit) failToOpen(path, EFBIG);
    if (!checked && pieces.size() == 1 && used >= kBytesToRecognise) check();
  }
  if (!checked && pieces.size() == 1) check();
  pieces.back().resize(used);
  if (pieces.size() == 1) return std::move(pieces.front());
  std::vector<std::uint8_t> bytes;
  bytes.reserve(total);
  for (const std::vector<std::uint8_t>& piece : pieces) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
  }
  return bytes;
}

void avoidUnnamedFiles(bool avoid) {
  unnamedFilesAvoided = avoid;
}

void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  FileReplacement replacement(path);
  replacement.write(bytes);
  replacement.commit();
}

FileReplacement::FileReplacement(const std::string& path, ExistingFile existingFile)
    : path_(path), existing_(existingFile), target_(followLink(path)) {
  const bool toStandardOutput = namesStandardStream(path);
  struct stat named {};
  if (existing_ == ExistingFile::Keep && !toStandardOutput && ::lstat(path.c_str(), &named) == 0)
    throw NameTaken(path_);
  struct stat existing {};
  const bool exists = !toStandardOutput && ::stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) failToCreate(path_, EISDIR);

  int descriptor = -1;
  if (toStandardOutput) {
    descriptor = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) failToCreate(path_, errno);
  } else if (exists && !S_ISREG(existing.st_mode)) {
    // Devices and pipes cannot be replaced by renaming; they take the bytes
    // directly, as from any program writing to them.
    descriptor = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) failToCreate(path_, errno);
  } else {
    // A file the user may not write stays as it is, as opening it for writing
    // would refuse, although the folder would allow renaming over it.
    if (exists && ::access(target_.c_str(), W_OK) != 0) failToCreate(path_, errno);
    descriptor = createUnnamedBeside(target_);
    unnamed_ = descriptor >= 0;
    if (!unnamed_) descriptor = createTemporaryBeside(target_, temporaryPath_, temporaryName_);
    if (descriptor < 0) {
      temporaryPath_.clear();
      failToCreate(path_, errno);
    }
    if (exists) keepOwnerAndPermissions(descriptor, existing);
  }

  Descriptor file(descriptor);
  stream_ = ::fdopen(file.get(), "wb");
  if (stream_ == nullptr) {
    const int error = errno;
    file.close();
    discard();
    failToCreate(path_, error);
  }
  file.release();
}

FileReplacement::~FileReplacement() {
  discard();
}

void FileReplacement::discard() {
  if (stream_ != nullptr) std::fclose(stream_);
  stream_ = nullptr;
  // An unnamed file vanishes with its descriptor.
  unnamed_ = false;
  if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
  temporaryName_.forget();
  temporaryPath_.clear();
}

void FileReplacement::write(std::span<const std::uint8_t> bytes) {
  if (stream_ == nullptr) throw std::logic_error("write after commit");
  if (bytes.empty()) return;  // fwrite may not be given the null pointer of an empty span
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream_) != bytes.size()) {
    failToCreate(path_, streamError());
  }
  position_ += bytes.size();
  size_ = std::max(size_, position_);
}

void FileReplacement::seek(std::uint64_t position) {
  if (stream_ == nullptr) throw std::logic_error("seek after commit");
  if (!seekable()) throw std::logic_error("seek in a pipe");
  errno = 0;
  if (::fseeko(stream_, static_cast<off_t>(position), SEEK_SET) != 0) {
    failToCreate(path_, streamError());
  }
  position_ = position;
}

void FileReplacement::commit() {
  if (stream_ == nullptr) throw std::logic_error("commit after commit");
  const auto failAndDiscard = [&](int error) {
    discard();
    failToCreate(path_, error);
  };
  errno = 0;
  if (std::fflush(stream_) != 0 || std::ferror(stream_)) failAndDiscard(streamError());
  // A pipe or device has taken the bytes once they are flushed.
  if (!unnamed_ && temporaryPath_.empty()) {
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) failToCreate(path_, errno);
    return;
  }
  if (::fsync(::fileno(stream_)) != 0) failAndDiscard(errno);
  if (existing_ == ExistingFile::Keep) {
    publishWithoutReplacing();
  } else {
    if (unnamed_) {
      if (!nameUnnamedBeside(::fileno(stream_), target_, temporaryPath_, temporaryName_))
        failAndDiscard(errno);
      unnamed_ = false;
    }
    std::FILE* stream = stream_;
    stream_ = nullptr;
    if (std::fclose(stream) != 0) failAndDiscard(errno);
    if (::rename(temporaryPath_.c_str(), target_.c_str()) != 0) failAndDiscard(errno);
    temporaryName_.forget();
    temporaryPath_.clear();
  }

  // The rename itself lasts once the folder is on disk; a folder that cannot
  // be synced still holds the complete file.
  Descriptor folder(::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

void FileReplacement::publishWithoutReplacing() {
  const auto failAndDiscard = [&](int error) {
    discard();
    if (error == EEXIST) throw NameTaken(path_);
    failToCreate(path_, error);
  };
  if (unnamed_) {
    if (nameUnnamed(::fileno(stream_), target_) != 0) failAndDiscard(errno);
    unnamed_ = false;
  }
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (std::fclose(stream) != 0) {
    const int error = errno;
    // Already under the target's name, which is then the failed file's.
    if (temporaryPath_.empty()) ::unlink(target_.c_str());
    failAndDiscard(error);
  }
  if (temporaryPath_.empty()) return;
  if (renameWithoutReplacing(temporaryPath_, target_) != 0) failAndDiscard(errno);
  temporaryName_.forget();
  temporaryPath_.clear();
}

}  // namespace unveil
