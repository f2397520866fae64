// The field parsers against their own round trips: an integer written by
// IntToStr reads back as itself; a real reads the same with blanks around
// it, with either decimal separator, and negated behind a minus sign.

#include "number_text.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "extended.h"
#include "failure.h"
#include "fuzz_input.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// The value, or nothing when the text is refused.
template <typename Parse>
auto parsed(Parse parse) -> std::optional<decltype(parse())> {
  try {
    return parse();
  } catch (const unveil::Failure&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace unveil;
  establishNumericEnvironment();
  fuzzing::FuzzInput input(data, size);

  const std::int32_t number = input.int32();
  require(StrToInt(IntToStr(number)) == number);

  const std::string text = input.text(40);
  if (const auto value = parsed([&] { return StrToInt(text); })) {
    require(StrToInt(IntToStr(*value)) == *value);
    require(StrToInt(" " + text) == *value);
  }

  if (text.find(',') == std::string::npos) {
    const auto point = parsed([&] { return StrToFloat(text, ".").value(); });
    std::string withComma = text;
    for (char& c : withComma) c = c == '.' ? ',' : c;
    const auto comma = parsed([&] { return StrToFloat(withComma, ",").value(); });
    require(point.has_value() == comma.has_value());
    if (point) {
      require(*point == *comma || (*point != *point && *comma != *comma));
      const auto blanks = parsed([&] { return StrToFloat("  " + text + " ", ".").value(); });
      require(blanks && (*blanks == *point || *point != *point));
      if (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        const auto negated = parsed([&] { return StrToFloat("-" + text, ".").value(); });
        require(negated && (*negated == -*point || *point != *point));
      }
    }
  }
  return 0;
}
