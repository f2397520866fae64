#pragma once

// libpng's fatal errors as failures. libpng reports a fatal error through a
// callback that must not return: the callback keeps the reason and jumps
// back to the setjmp of the function that called into libpng. Every such
// function holds no C++ object with a destructor, so the jump skips no
// cleanup; the structures libpng works on belong to the reader and writer
// classes.

#include <png.h>

#include "failure.h"
#include "picture_metadata.h"

namespace unveil {

// A PNG file that libpng refuses, "PNG エラー: <libpng's reason>".
class PngFailure : public Failure {
 public:
  using Failure::Failure;
};

// Where the callback keeps libpng's reason.
struct PngErrorSink {
  char reason[256] = {};
  // libpng complained of the iCCP chunk: while reading, it leaves out a
  // profile it refuses (damaged, or of another colour space than the
  // picture's) with no more than a warning.
  bool profileComplaint = false;
  // The kinds of metadata chunks libpng dropped while reading, a bit per
  // MetadataKind: a damaged chunk, or one beyond the reading's limits
  // (png_reading_limits.h).
  unsigned droppedKinds = 0;

  bool dropped(MetadataKind kind) const {
    return (droppedKinds >> static_cast<int>(kind) & 1) != 0;
  }
};

// The error callback (error pointer: a PngErrorSink) and the warning
// callback, which ignores warnings (an ancillary chunk's bad CRC, extra
// data never stop a file) but notes those about metadata chunks, which
// libpng then drops.
[[noreturn]] void keepPngReasonAndJump(png_structp png, png_const_charp reason);
void notePngWarning(png_structp png, png_const_charp message);

PngFailure pngFailureFrom(const PngErrorSink& sink);

}  // namespace unveil
