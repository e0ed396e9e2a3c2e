#include "numtext.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "numtext_cases.h"

namespace numtext {
namespace {

// Take the locale from the environment before any test runs, as a Qt
// program does at start, so the Russian run really has a comma separator.
const bool kLocaleFromEnvironment = [] {
  std::setlocale(LC_ALL, "");
  return true;
}();

TEST(NumberLocale, RussianRunReallyUsesAComma) {
  ASSERT_TRUE(kLocaleFromEnvironment);
  const char* lcAll = std::getenv("LC_ALL");
  if (lcAll == nullptr || std::strncmp(lcAll, "ru_RU", 5) != 0) GTEST_SKIP() << "not the Russian run";
  EXPECT_STREQ(std::localeconv()->decimal_point, ",");
}

TEST(FormatGeneral, FifteenDigitsNoTrailingZerosExponentOnlyAtTheEnds) {
  for (const auto& c : cases::General()) EXPECT_EQ(FormatGeneral(c.in), c.out) << "value " << c.in;
}

TEST(FormatFixed, ExactDecimalsRoundedNoNegativeZero) {
  for (const auto& c : cases::Fixed()) {
    EXPECT_EQ(FormatFixed(c.in, c.decimals), c.out) << c.in << " with " << c.decimals;
  }
  // The largest double still fits the buffer.
  EXPECT_EQ(FormatFixed(std::numeric_limits<double>::max(), 3).size(), 309u + 4u);
}

TEST(FormatInt, PlainDecimalWithoutGrouping) {
  for (const auto& c : cases::Int()) EXPECT_EQ(FormatInt(c.in), c.out) << c.out;
}

TEST(ParseFloat, DotOnlyWholeTextFiniteValues) {
  for (const auto& c : cases::FloatIn()) EXPECT_EQ(ParseFloat(std::string_view(c.in)), c.out) << '"' << c.in << '"';
}

TEST(ParseInt32, WholeNumbersInRangeOnly) {
  for (const auto& c : cases::Int32In()) EXPECT_EQ(ParseInt32(std::string_view(c.in)), c.out) << '"' << c.in << '"';
}

}  // namespace
}  // namespace numtext
