#pragma once

// libpng's fatal errors as failures. libpng reports a fatal error through a
// callback that must not return: the callback keeps the reason and jumps
// back to the setjmp of the function that called into libpng. Every such
// function holds no C++ object with a destructor, so the jump skips no
// cleanup; the structures libpng works on belong to the reader and writer
// classes.

#include <png.h>

#include "failure.h"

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
};

// The error callback (error pointer: a PngErrorSink) and the warning
// callback, which ignores warnings (an ancillary chunk's bad CRC, extra
// data never stop a file) but notes those about the iCCP chunk.
[[noreturn]] void keepPngReasonAndJump(png_structp png, png_const_charp reason);
void notePngWarning(png_structp png, png_const_charp message);

PngFailure pngFailureFrom(const PngErrorSink& sink);

}  // namespace unveil
