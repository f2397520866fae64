#pragma once

// Every failure that ends an action is a Failure carrying the exact text the
// user sees (UTF-8). The window's top-level handler shows it in the error box;
// the command-line program prints it. Nothing else turns a failure into output.

#include <stdexcept>
#include <string>

namespace unveil {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened, created or written.
class FileFailure : public Failure {
 public:
  using Failure::Failure;
};

// A fatal libjpeg error, "JPEG エラー #<code>" with the code in the
// libjpeg 6b numbering.
class JpegFailure : public Failure {
 public:
  explicit JpegFailure(int code);
  int code() const { return code_; }

 private:
  int code_;
};

// A JPEG file with more scans than the decoder accepts. Every scan of a
// progressive file is a pass over the whole picture, so a small file of
// thousands of scans (a scan bomb) would take minutes to decode.
class JpegTooManyScansFailure : public Failure {
 public:
  explicit JpegTooManyScansFailure(int limit);
};

// A picture whose size the program refuses to hold in memory.
class PictureTooLargeFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace unveil
