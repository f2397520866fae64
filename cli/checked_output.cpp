/*
 * Buffers a stream's characters and passes them to a descriptor with write(2), keeping the errno
 * of the first failure and dropping everything after it. overflow and sync report success even
 * then, so a caller learns of a failure from the result of close().
 */
#include "checked_output.h"

#include <unistd.h>

#include <cerrno>

namespace unveil {

CheckedOutput::CheckedOutput(int descriptor) : descriptor_(descriptor) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

void CheckedOutput::writeBuffered() {
  const char* next = pbase();
  const char* const end = pptr();
  // After a failure the rest is dropped: the first error is the one told.
  while (error_ == 0 && next < end) {
    const ssize_t written = ::write(descriptor_, next, static_cast<std::size_t>(end - next));
    if (written < 0) {
      // EINTR leaves next where it was, so the same bytes are tried again.
      if (errno != EINTR) error_ = errno;
      continue;
    }
    next += written;
  }
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

CheckedOutput::int_type CheckedOutput::overflow(int_type c) {
  // Leaves the buffer empty even after a failure, so c has room.
  writeBuffered();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int CheckedOutput::sync() {
  writeBuffered();
  return 0;
}

int CheckedOutput::close() {
  writeBuffered();
  if (descriptor_ >= 0 && ::close(descriptor_) != 0 && error_ == 0) error_ = errno;
  descriptor_ = -1;
  return error_;
}

}  // namespace unveil
