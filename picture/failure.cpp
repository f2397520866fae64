/*
 * Builds a JPEG error's message from its code, which it keeps.
 */
#include "failure.h"

namespace unveil {

JpegFailure::JpegFailure(int code) : Failure("JPEG エラー #" + std::to_string(code)), code_(code) {}

}  // namespace unveil
