#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "failure.h"
#include "memory_size.h"

namespace unveil {
namespace {

[[noreturn]] void failToOpen(const std::string& path, int error) {
  throw FileFailure("ファイル " + path + " は開けません。 " + std::strerror(error) + " ");
}

[[noreturn]] void failToCreate(const std::string& path, int error) {
  throw FileFailure("ファイル \"" + path + "\" を作成できません。" + std::strerror(error));
}

// A file is read whole into memory; past a quarter of the memory there is
// no room left to decode it, and a device such as /dev/zero never ends.
std::size_t largestReadableFile() {
  const std::uint64_t memory = usableMemoryBytes();
  if (memory == 0) return std::size_t{1} << 30;
  return static_cast<std::size_t>(memory / 4);
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  // Closes now, for the error that close itself may report; 0 or errno.
  int close() {
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int descriptor_;
};

// 0 or errno.
int writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t result = ::write(descriptor, bytes.data() + written, bytes.size() - written);
    if (result < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    written += static_cast<std::size_t>(result);
  }
  return 0;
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

std::string randomSuffix() {
  static std::minstd_rand generator(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ (::getpid() << 16)));
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(8, 'a');
  for (char& letter : suffix) letter = kLetters[generator() % (sizeof kLetters - 1)];
  return suffix;
}

// Creates a new, empty, hidden file beside target; mode 0666 lets the umask
// decide the permissions as for any new file. Returns the descriptor or -1
// with errno set.
int createTemporaryBeside(const std::string& target, std::string& temporaryPath) {
  const std::string name = nameOf(target);
  const std::string stem = name.size() + 11 <= NAME_MAX ? "." + name + "." : ".unveil-save.";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporaryPath = folderOf(target) + "/" + stem + randomSuffix();
    const int descriptor =
        ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) return descriptor;
  }
  return -1;
}

// The replacement keeps the owner and permissions of the file it replaces.
// Where the system does not allow that, it stays a new file of this user with
// the umask's permissions, which is no reason to fail the save.
void keepOwnerAndPermissions(int descriptor, const struct stat& existing) {
  [[maybe_unused]] const int ownerResult = ::fchown(descriptor, existing.st_uid, existing.st_gid);
  [[maybe_unused]] const int modeResult = ::fchmod(descriptor, existing.st_mode & 07777);
}

// Devices and pipes cannot be replaced by renaming; they take the bytes
// directly, as from any program writing to them.
void writeInPlace(const std::string& path, const std::string& target,
                  std::span<const std::uint8_t> bytes) {
  Descriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (file.get() < 0) failToCreate(path, errno);
  if (const int error = writeAll(file.get(), bytes)) failToCreate(path, error);
  if (const int error = file.close()) failToCreate(path, error);
}

}  // namespace

std::vector<std::uint8_t> readWholeFile(const std::string& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) failToOpen(path, errno);

  const std::size_t limit = largestReadableFile();
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) failToOpen(path, errno);
  if (S_ISREG(status.st_mode) && static_cast<std::uint64_t>(status.st_size) > limit) {
    failToOpen(path, EFBIG);
  }

  std::vector<std::uint8_t> bytes;
  if (S_ISREG(status.st_mode)) bytes.reserve(static_cast<std::size_t>(status.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t count = ::read(file.get(), chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      failToOpen(path, errno);
    }
    if (count == 0) break;
    if (bytes.size() + static_cast<std::size_t>(count) > limit) failToOpen(path, EFBIG);
    bytes.insert(bytes.end(), chunk, chunk + count);
  }
  return bytes;
}

void replaceFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  const std::string target = followLink(path);

  struct stat existing {};
  const bool exists = ::stat(target.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) failToCreate(path, EISDIR);
  if (exists && !S_ISREG(existing.st_mode)) {
    writeInPlace(path, target, bytes);
    return;
  }
  // A file the user may not write stays as it is, as opening it for writing
  // would refuse, although the folder would allow renaming over it.
  if (exists && ::access(target.c_str(), W_OK) != 0) failToCreate(path, errno);

  std::string temporaryPath;
  Descriptor file(createTemporaryBeside(target, temporaryPath));
  if (file.get() < 0) failToCreate(path, errno);
  const auto failAndRemove = [&](int error) {
    ::unlink(temporaryPath.c_str());
    failToCreate(path, error);
  };

  if (exists) keepOwnerAndPermissions(file.get(), existing);
  if (const int error = writeAll(file.get(), bytes)) failAndRemove(error);
  if (::fsync(file.get()) != 0) failAndRemove(errno);
  if (const int error = file.close()) failAndRemove(error);
  if (::rename(temporaryPath.c_str(), target.c_str()) != 0) failAndRemove(errno);

  // The rename itself lasts once the folder is on disk; a folder that cannot
  // be synced still holds the complete file.
  Descriptor folder(::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
}

}  // namespace unveil
