#pragma once

// What a message quotes from a file (a recipe's strings, a chunk's type, a
// keyword, a file's name) as text a terminal shows as it is: control
// characters (C0, DEL and the C1 range U+0080 to U+009F) and bytes that are
// not UTF-8 become visible escapes, "\n", "\r", "\t" or "\x1b", so that a
// file cannot move the cursor, colour the terminal or forge a line of its
// own. Any other text, UTF-8 of every script included, is kept as it is.

#include <string>
#include <string_view>

namespace unveil {

std::string printableText(std::string_view text);

}  // namespace unveil
