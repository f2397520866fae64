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
#include "png_chunk_log.h"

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
  // While reading: the chunks before the pixels, which each warning is
  // noted against (a damaged chunk, or one beyond the reading's limits,
  // png_reading_limits.h, which libpng then drops).
  PngChunkLog* chunks = nullptr;
};

// The error callback (error pointer: a PngErrorSink) and the warning
// callback, which ignores warnings (an ancillary chunk's bad CRC, extra
// data never stop a file) but notes those about metadata chunks, which
// libpng then drops.
[[noreturn]] void keepPngReasonAndJump(png_structp png, png_const_charp reason);
void notePngWarning(png_structp png, png_const_charp message);

PngFailure pngFailureFrom(const PngErrorSink& sink);

}  // namespace unveil
