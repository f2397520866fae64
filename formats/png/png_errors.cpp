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
  if (message == nullptr) return;
  auto* sink = static_cast<PngErrorSink*>(png_get_error_ptr(png));
  // A chunk's warning starts with the chunk's name.
  const auto about = [&](const char* chunk) { return std::strncmp(message, chunk, 4) == 0; };
  const auto drop = [&](MetadataKind kind) { sink->droppedKinds |= 1u << static_cast<int>(kind); };
  if (about("iCCP")) sink->profileComplaint = true;
  if (about("tEXt") || about("zTXt")) drop(MetadataKind::Text);
  if (about("iTXt")) drop(MetadataKind::UnicodeText);
  if (about("eXIf")) drop(MetadataKind::Exif);
  // Past the cache's limit, later texts go without a word.
  if (std::strstr(message, "chunk cache") != nullptr) {
    drop(MetadataKind::Text);
    drop(MetadataKind::UnicodeText);
  }
}

PngFailure pngFailureFrom(const PngErrorSink& sink) {
  return PngFailure(std::string("PNG エラー: ") + sink.reason);
}

}  // namespace unveil
