/*
 * Gives each numbered field an entry, since text() throws for a missing one.
 */
#include "plain_window.h"

namespace unveil {

PlainTextFields::PlainTextFields() {
  for (int number = 1; number <= kFieldCount; ++number) {
    const auto field = static_cast<Field>(number);
    texts_[field] = initialText(field);
  }
}

}  // namespace unveil
