#pragma once

// Every failure that ends an action is a Failure carrying the exact text the
// user sees (UTF-8). The window's top-level handler shows it in the error box;
// the command-line program prints it (failure_text.h). Nothing else turns a
// failure into output.

#include <stdexcept>
#include <string>

namespace unveil {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file that cannot be opened, created or written.
class FileFailure : public Failure {
 public:
  using Failure::Failure;
  FileFailure(const std::string& text, int error) : Failure(text), error_(error) {}

  // The errno value the system gave, or 0.
  int error() const { return error_; }

 private:
  int error_ = 0;
};

// "ファイル <path> は開けません。 <reason> ": a file that cannot be opened or
// read, with the system's reason for the errno value.
FileFailure cannotOpenFailure(const std::string& path, int error);

// "ファイル "<path>" を作成できません。<reason>": a file that cannot be
// created or written.
FileFailure cannotCreateFailure(const std::string& path, int error);

// A picture whose size the program refuses to hold in memory.
class PictureTooLargeFailure : public Failure {
 public:
  using Failure::Failure;
};

}  // namespace unveil
