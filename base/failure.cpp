/*
 * Builds the file failures' texts, passing the path through printableText so control characters in
 * a name show as escapes, and keeps the errno value for error().
 */
#include "failure.h"

#include <cstring>

#include "printable_text.h"

namespace unveil {

FileFailure cannotOpenFailure(const std::string& path, int error) {
  return FileFailure(
      "ファイル " + printableText(path) + " は開けません。 " + std::strerror(error) + " ", error);
}

FileFailure cannotCreateFailure(const std::string& path, int error) {
  return FileFailure(
      "ファイル \"" + printableText(path) + "\" を作成できません。" + std::strerror(error), error);
}

}  // namespace unveil
