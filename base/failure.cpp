#include "failure.h"

#include <cstring>

namespace unveil {

FileFailure cannotOpenFailure(const std::string& path, int error) {
  return FileFailure("ファイル " + path + " は開けません。 " + std::strerror(error) + " ", error);
}

FileFailure cannotCreateFailure(const std::string& path, int error) {
  return FileFailure("ファイル \"" + path + "\" を作成できません。" + std::strerror(error), error);
}

}  // namespace unveil
