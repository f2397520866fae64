#pragma once

// The title of the box that shows a failure which ended an action. Its text
// follows the rule shared with the command-line program (failure_text.h).

#include <QString>

namespace unveil {

// The program file's name up to its first ".", the first character as it is
// and every other in lower case.
QString errorBoxTitle(const QString& programFilePath);

}  // namespace unveil
