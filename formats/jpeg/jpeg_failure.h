#pragma once

// The failures of JPEG files.

#include "failure.h"

namespace unveil {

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

}  // namespace unveil
