#include "jpeg_failure.h"

#include <string>

namespace unveil {

// Ends in ")" so the error box adds no "." after the Japanese full stop.
JpegTooManyScansFailure::JpegTooManyScansFailure(int limit)
    : Failure(
          "JPEG ファイルのスキャンが多すぎて扱えません。壊れたファイルの可能性があります "
          "(スキャン数の上限は " +
          std::to_string(limit) + ")") {}

JpegFailure::JpegFailure(int code) : Failure("JPEG エラー #" + std::to_string(code)), code_(code) {}

}  // namespace unveil
