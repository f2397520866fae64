#include "png_errors.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace unveil {

void keepPngReasonAndJump(png_structp png, png_const_charp reason) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  std::snprintf(sink->reason, sizeof sink->reason, "%s", reason != nullptr ? reason : "");
  png_longjmp(png, 1);
}

void notePngWarning(png_structp png, png_const_charp message) {
  // A chunk's warning starts with the chunk's name.
  if (message != nullptr && std::strncmp(message, "iCCP", 4) == 0) {
    static_cast<PngErrorSink*>(png_get_error_ptr(png))->profileComplaint = true;
  }
}

PngFailure pngFailureFrom(const PngErrorSink& sink) {
  return PngFailure(std::string("PNG エラー: ") + sink.reason);
}

}  // namespace unveil
