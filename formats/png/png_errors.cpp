/*
 * Carries libpng's messages into a PngErrorSink: a fatal one is kept and jumps out, a warning goes
 * to the chunk log and may flag the profile, and pngFailureFrom later builds the failure from the
 * kept reason.
 */
#include "png_errors.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "printable_text.h"

namespace unveil {

void keepPngReasonAndJump(png_structp png, png_const_charp reason) {
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  // Copied, cut to 255 characters, because the jump may discard the frame that holds the message.
  std::snprintf(sink->reason, sizeof sink->reason, "%s", reason != nullptr ? reason : "");
  png_longjmp(png, 1);
}

void notePngWarning(png_structp png, png_const_charp message) {
  if (message == nullptr) return;
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  if (sink->chunks != nullptr) sink->chunks->complain(message);
  // A chunk's warning starts with the chunk's name.
  if (std::strncmp(message, "iCCP", 4) == 0) sink->profileComplaint = true;
}

PngFailure pngFailureFrom(const PngErrorSink& sink) {
  return PngFailure("PNG エラー: " + printableText(sink.reason));
}

}  // namespace unveil
