#pragma once

// Standard output written straight to its descriptor, remembering the first
// error, so that a report which cannot be delivered (a full disk, an I/O
// error, a closed descriptor) ends the program with status 1 and the
// system's reason instead of being lost without a word.

#include <array>
#include <streambuf>

namespace unveil {

class CheckedOutput : public std::streambuf {
 public:
  explicit CheckedOutput(int descriptor);
  CheckedOutput(const CheckedOutput&) = delete;
  CheckedOutput& operator=(const CheckedOutput&) = delete;

  // Writes what is buffered and closes the descriptor. The errno of the
  // first write that failed, or of the close, or 0 when everything went out.
  int close();

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  void writeBuffered();

  int descriptor_;
  int error_ = 0;
  std::array<char, 8192> buffer_;
};

}  // namespace unveil
