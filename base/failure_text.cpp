#include "failure_text.h"

namespace unveil {

std::string errorBoxText(const std::string& message) {
  if (message.empty()) return message;
  // Every byte of a multi-byte UTF-8 character is 0x80 or above, and so is
  // the character's code point; an ASCII last byte is the last character.
  const auto last = static_cast<unsigned char>(message.back());
  if (last > static_cast<unsigned char>('.')) return message + ".";
  return message;
}

std::string outOfMemoryMessage() {
  return "メモリが足りないため処理を中止しました。ほかのプログラムを閉じるか、小さい画像で試してく"
         "ださい";
}

std::string internalErrorMessage() {
  return "プログラム内部の誤りのため処理を中止しました。この操作と画像を添えて報告してください";
}

}  // namespace unveil
