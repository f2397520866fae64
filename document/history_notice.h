#pragma once

// What the window tells the user when its history had to forget steps to
// stay within its memory: the text, and the interface the window shows it
// through.

#include <cstddef>
#include <string>

namespace unveil {

class HistoryNotice {
 public:
  virtual ~HistoryNotice() = default;
  // `steps` more steps can no longer be undone or redone.
  virtual void stepsForgotten(std::size_t steps) = 0;
};

// The message, in the window's language.
std::string forgottenStepsText(std::size_t steps);

}  // namespace unveil
