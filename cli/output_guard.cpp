/*
 * Answers both questions by asking the file system, so different spellings of one path count as
 * one file.
 */
#include "output_guard.h"

#include <sys/stat.h>

#include "file_io.h"

namespace unveil {

bool sameFile(const std::string& first, const std::string& second) {
  if (namesStandardStream(first) || namesStandardStream(second)) return false;
  struct stat firstStatus {};
  struct stat secondStatus {};
  if (stat(first.c_str(), &firstStatus) != 0 || stat(second.c_str(), &secondStatus) != 0) {
    return false;
  }
  // An inode number is unique only within its device, so both must agree.
  return firstStatus.st_dev == secondStatus.st_dev && firstStatus.st_ino == secondStatus.st_ino;
}

bool nameTaken(const std::string& path) {
  struct stat status {};
  // lstat looks at a link itself, where stat would fail on a dangling one.
  return !namesStandardStream(path) && lstat(path.c_str(), &status) == 0;
}

}  // namespace unveil
