#pragma once

// The libjpeg error manager of the decoder and the encoder. A fatal error
// records libjpeg's message code and longjmps back to the caller's setjmp;
// warnings and trace messages are dropped. Nothing is printed and the process
// never exits.
//
// A function that calls setjmp on `jump` must keep only trivially
// destructible locals, since the longjmp skips destructors.

#include <csetjmp>

#include "jpeg_library.h"

namespace unveil {

struct JpegErrorManager {
  jpeg_error_mgr manager;  // first, so libjpeg's pointer to it is one to the whole
  std::jmp_buf jump;
  int code;
};

// Fills in the handlers; the result goes into the coder's `err` before
// jpeg_create_compress or jpeg_create_decompress.
jpeg_error_mgr* installJpegErrorManager(JpegErrorManager& errors);

// Raises a fatal error from our own source or destination manager, as
// libjpeg's ERREXIT does.
[[noreturn]] void raiseJpegError(j_common_ptr coder, int code);

}  // namespace unveil
