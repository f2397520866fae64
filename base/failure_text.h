#pragma once

// The text a user is shown for a failure, the same in the window's error box
// and in the command-line program's messages.

#include <exception>
#include <string>

namespace unveil {

// The message (UTF-8), with "." appended when its last character's code
// point is above that of "." (U+002E): a message ending in a digit, a letter
// or "。" gets a full stop, one ending in ".", ")" or a blank does not.
std::string errorBoxText(const std::string& message);

// Shown when memory runs out in the middle of an action.
std::string outOfMemoryMessage();

// Shown when an action ends on a fault of the program itself (a broken
// internal rule, std::logic_error and its kin), instead of a library's
// English text.
std::string internalErrorMessage();

// The text shown for the failure that ended an action, through
// errorBoxText: a Failure's own text; outOfMemoryMessage() for memory that
// ran out; internalErrorMessage() for a fault of the program
// (std::logic_error and its kin, or anything that is no std::exception);
// another library's exception by its text.
std::string failureText(std::exception_ptr failure);

}  // namespace unveil
