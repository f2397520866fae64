#include "failure_text.h"

#include <new>
#include <stdexcept>

#include "failure.h"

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

std::string failureText(std::exception_ptr failure) {
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& known) {
    message = known.what();
  } catch (const std::bad_alloc&) {
    message = outOfMemoryMessage();
  } catch (const std::logic_error&) {
    message = internalErrorMessage();
  } catch (const std::exception& other) {
    message = other.what();
  } catch (...) {
    message = internalErrorMessage();
  }
  return errorBoxText(message);
}

}  // namespace unveil
