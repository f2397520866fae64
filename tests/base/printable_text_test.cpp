#include "printable_text.h"

#include <gtest/gtest.h>

namespace unveil {
namespace {

TEST(PrintableText, EscapesWhatATerminalWouldActOnAndKeepsTheRest) {
  const struct {
    std::string_view quoted;
    const char* shown;
  } cases[] = {
      {"\x1b[31mRED\x1b[0m\n\rforged line", "\\x1b[31mRED\\x1b[0m\\n\\rforged line"},
      {"tab\there", "tab\\there"},
      {std::string_view("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7f"},
      {"Ctl\x07Key", "Ctl\\x07Key"},
      // C1 controls (U+009B is a one-byte CSI to some terminals).
      {"c1\xc2\x9b"
       "31m",
       "c1\\xc2\\x9b31m"},
      // Bytes that are not UTF-8: a lone continuation, a cut sequence, an
      // overlong slash, a surrogate, beyond U+10FFFF.
      {"a\x80z", "a\\x80z"},
      {"cut\xe3\x81", "cut\\xe3\\x81"},
      {"\xc0\xaf", "\\xc0\\xaf"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      // Text of any script, and a backslash, stay as they are.
      {"写真 photo é 😀 \xc2\xa0 a\\b", "写真 photo é 😀 \xc2\xa0 a\\b"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(printableText(c.quoted), c.shown) << c.shown;
}

}  // namespace
}  // namespace unveil
