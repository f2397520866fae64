#pragma once

// The texts of the box that shows a failure which ended an action.

#include <QString>

namespace unveil {

// The message, with "." appended when its last character's code is above
// that of "." (so a message ending in a digit, a letter or "。" gets a full
// stop, one ending in "." or a blank does not).
QString errorBoxText(const QString& message);

// The program file's name up to its first ".", the first character as it is
// and every other in lower case.
QString errorBoxTitle(const QString& programFilePath);

}  // namespace unveil
