/*
 * Runs errorBoxText() over a table of messages and compares the result with the text to be shown.
 */
#include "failure_text.h"

#include <gtest/gtest.h>

namespace unveil {
namespace {

// The last character is compared with the full stop, 0x2E: a slash, 0x2F, gets one added, while a
// hyphen, 0x2D, a blank and a closing parenthesis lie below it and don't. An empty message stays
// empty.
TEST(ErrorBoxText, AddsAFullStopAfterACharacterAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"JPEG エラー #53", "JPEG エラー #53."},
      {"0 による浮動小数点数除算", "0 による浮動小数点数除算."},
      {"ends in a letter", "ends in a letter."},
      {"ends in a full stop.", "ends in a full stop."},
      {"ends in a slash/", "ends in a slash/."},
      {"ends in a hyphen-", "ends in a hyphen-"},
      {"ends in a blank ", "ends in a blank "},
      {"(ends in a parenthesis)", "(ends in a parenthesis)"},
      {"ends in a Japanese full stop。", "ends in a Japanese full stop。."},
      {"ends in an emoji 😀", "ends in an emoji 😀."},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(errorBoxText(c.message), c.shown) << c.message;
}

}  // namespace
}  // namespace unveil
