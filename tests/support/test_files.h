#pragma once

// Files for the tests: a fresh folder removed afterwards, whole-file reading
// and writing (file_bytes.h), and a file-size limit that makes writes fail
// part way as a full disk would (also for root, whom permission bits do not
// stop).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "file_bytes.h"
#include "temporary_folder.h"

namespace unveil::testing {

// While it lives, no file of this process grows past `bytes`: the write that
// would fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = previous_;
    limit.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) ADD_FAILURE() << "file size limit not set";
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  struct rlimit previous_ {};
  void (*previousHandler_)(int) = nullptr;
};

}  // namespace unveil::testing
