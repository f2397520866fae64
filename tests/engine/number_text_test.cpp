#include "number_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace unveil {
namespace {

TEST(StrToInt, AcceptedAndRejectedForms) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;  // nullopt: EConvertError
  };
  const Case cases[] = {
      {" 12", 12},
      {"   12", 12},
      {"12 ", std::nullopt},
      {"\t12", std::nullopt},
      {"+7", 7},
      {"-0", 0},
      {"007", 7},
      {"$FF", 255},
      {"0x1F", 31},
      {"0X1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"$FFFFFFFF", -1},
      {"$80000000", std::numeric_limits<std::int32_t>::min()},
      {"$000000000FF", 255},  // leading zeros do not count against eight digits
      {"$100000000", std::nullopt},
      {"-$10", -16},
      {"$-10", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"$FG", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"-2147483648", std::numeric_limits<std::int32_t>::min()},
      {"-2147483649", std::nullopt},
      {"21474836470", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
      {"- 5", std::nullopt},
      {"+-5", std::nullopt},
      {"-", std::nullopt},
      {"", std::nullopt},
      {"１２", std::nullopt},  // full-width digits
      {"abc", std::nullopt},
  };
  for (const Case& c : cases) {
    if (c.expected) {
      EXPECT_EQ(StrToInt(c.text), *c.expected) << '"' << c.text << '"';
    } else {
      EXPECT_THROW(StrToInt(c.text), EConvertError) << '"' << c.text << '"';
    }
  }
}

TEST(StrToInt, MessageQuotesTheWholeTextWithDoubledApostrophes) {
  const auto messageOf = [](const std::string& text) {
    try {
      StrToInt(text);
    } catch (const EConvertError& failure) {
      return std::string(failure.what());
    }
    return std::string("(accepted)");
  };
  EXPECT_EQ(messageOf(""), "'''' は整数ではありません");
  EXPECT_EQ(messageOf(" 1.5 "), "'' 1.5 '' は整数ではありません");
  EXPECT_EQ(messageOf("あ"), "''あ'' は整数ではありません");
}

TEST(StrToFloat, AcceptedAndRejectedFormsWithPoint) {
  struct Case {
    const char* text;
    std::optional<long double> expected;  // nullopt: EConvertError
  };
  const Case cases[] = {
      {"2.02334", 202334.0L / 100000.0L},
      {" 2.5 ", 2.5L},
      {".", 0.0L},
      {"5.", 5.0L},
      {".5", 0.5L},
      {"-.5", -0.5L},
      {"+3", 3.0L},
      {"1e3", 1000.0L},
      {"1E+3", 1000.0L},
      {"1e-3", 1.0L / 1000.0L},
      {"1e", 1.0L},
      {"1e+", 1.0L},
      {"12.5e1", 125.0L},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"", std::nullopt},
      {"e3", std::nullopt},
      {"2,5", std::nullopt},
      {"1,000", std::nullopt},
      {"INF", std::nullopt},
      {"NAN", std::nullopt},
      {"0x10", std::nullopt},
      {"1 2", std::nullopt},
      {"\t1", std::nullopt},
      {"1e4999", std::nullopt},  // beyond the extended range
      {"1e5000", std::nullopt},  // the fourth exponent digit stays unconsumed
      {"0e4999", 0.0L},
      {"1e-4999", 0.0L},  // below the extended range: zero, no failure
  };
  for (const Case& c : cases) {
    if (c.expected) {
      EXPECT_EQ(StrToFloat(c.text, ".").value(), *c.expected) << '"' << c.text << '"';
    } else {
      EXPECT_THROW(StrToFloat(c.text, "."), EConvertError) << '"' << c.text << '"';
    }
  }
}

TEST(StrToFloat, StoringBeyondTheDoubleRangeOverflows) {
  const Extended parsed = StrToFloat("1e400", ".");
  EXPECT_THROW(StoredDouble{parsed}, EOverflow);
  EXPECT_NEAR(static_cast<double>(StrToFloat("1e499", ".").value() / 1e499L), 1.0, 1e-17);
  EXPECT_EQ(StoredDouble(StrToFloat("1e-400", ".")).value(), 0.0);
  EXPECT_EQ(StoredDouble(StrToFloat("2.02334", ".")).value(), 2.02334);
}

TEST(StrToFloat, TakesTheGivenDecimalSeparator) {
  EXPECT_THROW(StrToFloat("2.02334", ","), EConvertError);
  EXPECT_EQ(StoredDouble(StrToFloat("2,02334", ",")).value(), 2.02334);
  EXPECT_EQ(StoredDouble(StrToFloat("147,26", ",")).value(), 147.26);
  // A separator of several bytes in UTF-8.
  EXPECT_EQ(StoredDouble(StrToFloat("1٫5", "٫")).value(), 1.5);
  // No separator given: ".".
  EXPECT_EQ(StoredDouble(StrToFloat("1.5", "")).value(), 1.5);
}

TEST(StrToFloat, MessageQuotesTheWholeText) {
  try {
    StrToFloat(" 2,5", ".");
    FAIL() << "accepted";
  } catch (const EConvertError& failure) {
    EXPECT_STREQ(failure.what(), "' 2,5' は浮動小数点数ではありません");
  }
}

TEST(IntToStr, PlainDecimal) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(255), "255");
  EXPECT_EQ(IntToStr(-3), "-3");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
}

}  // namespace
}  // namespace unveil
