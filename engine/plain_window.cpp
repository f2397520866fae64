#include "plain_window.h"

namespace unveil {

std::string initialText(Field field) {
  switch (field) {
    case Field::Edit5:
    case Field::Edit6:
    case Field::Edit7:
    case Field::Edit14:
    case Field::Edit15:
    case Field::Edit16:
      return "255";
    case Field::Edit10:
    case Field::Edit11:
    case Field::Edit12:
    case Field::Edit17:
    case Field::Edit18:
    case Field::Edit19:
      return "0";
    case Field::Edit21:
      return "2.02334";
    case Field::Edit22:
      return "2.126775";
    case Field::Edit23:
      return "1.970057";
    case Field::Edit24:
      return "61.3";
    case Field::Edit25:
      return "147.26";
    case Field::Edit26:
      return "11.52";
    default:
      return "?";
  }
}

PlainTextFields::PlainTextFields() {
  for (int number = 1; number <= 26; ++number) {
    const auto field = static_cast<Field>(number);
    texts_[field] = initialText(field);
  }
}

}  // namespace unveil
