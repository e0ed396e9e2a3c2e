/*
 * Checks each numtext form and reader against expected texts. The general, fixed, whole-number and
 * reading cases come from the shared tables in numtext_cases.h; the stamp, plain and exponent
 * cases are listed here. Each loop streams its input into the failure message, so a failing row
 * names itself.
 */
#include "numtext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "numtext_cases.h"

namespace numtext {
namespace {

TEST(FormatGeneral, FifteenDigitsNoTrailingZerosExponentOnlyAtTheEnds) {
  for (const auto& c : cases::General()) EXPECT_EQ(FormatGeneral(c.in), c.out) << "value " << c.in;
}

// The year is cut to its last two digits, kept with a leading zero: 2026 gives "26" and 2000 gives
// "00".
TEST(FormatStamp, NoLeadingZerosInDateAndTwoDigitTime) {
  struct Case { TStamp when; const char* text; };
  const Case cases[] = {
      {{2026, 12, 13, 21, 5, 9}, "13-12-26 21:05:09"},
      {{2007, 3, 5, 9, 4, 1}, "5-3-07 09:04:01"},
      {{2000, 1, 1, 0, 0, 0}, "1-1-00 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatStamp(c.when), c.text);
}

TEST(FormatPlain, GeneralFormWithoutExponentTinyNoiseIsZero) {
  struct Case { double in; const char* out; };
  // Below 1E-5 the value gets six decimals and then loses its trailing zeros. So 5.1e-7 rounds up
  // to 0.000001, -4.9e-7 rounds to a zero without sign, and -0.0000096 becomes -0.000010 and then
  // "-0.00001". From 1E15 up the number is whole where FormatGeneral would write 1E15.
  const Case cases[] = {
      {0.0, "0"}, {12.0, "12"}, {-0.25, "-0.25"}, {0.1 + 0.2, "0.3"}, {0.00001, "0.00001"},
      // the remainder of 0.3 - 0.1 - 0.1 - 0.1, and other noise of that size
      {0.3 - 0.1 - 0.1 - 0.1, "0"}, {-2.77555756156289e-17, "0"}, {1e-300, "0"},
      {-4.9e-7, "0"}, {5.1e-7, "0.000001"},
      {0.000009, "0.000009"}, {-0.0000096, "-0.00001"}, {1.6e-6, "0.000002"},
      {999999999999999.0, "999999999999999"}, {1e15, "1000000000000000"},
      {-2.5e20, "-250000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatPlain(c.in), c.out) << "value " << c.in;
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
  // The optionals are compared with ==, and -0.0 == 0.0, so the "-0" row cannot tell the sign of
  // the zero.
  for (const auto& c : cases::FloatIn()) EXPECT_EQ(ParseFloat(std::string_view(c.in)), c.out) << '"' << c.in << '"';
}

TEST(ParseInt32, WholeNumbersInRangeOnly) {
  // "2147483648" is one above the largest int32 and is refused. "1e3" is refused here although
  // ParseFloat accepts it.
  for (const auto& c : cases::Int32In()) EXPECT_EQ(ParseInt32(std::string_view(c.in)), c.out) << '"' << c.in << '"';
}

// The lines the controller refuses: an exponent right after a number's
// digits, in either case; words, comments and spaced letters are no exponent.
TEST(HasExponentNumber, EitherCaseOutsideComments) {
  // "G0 Z.E+2" shows that a lone point counts as a number before the E. "G1 X1E" is not refused
  // because nothing follows the E. "(open comment X1E5" shows an unclosed parenthesis hiding the
  // rest of the line, while "(a) X1E5" shows that a closed one does not.
  const struct { const char* line; bool refused; } cases[] = {
      {"G1 X1E1 Y5", true}, {"G1 X1e1", true}, {"G0 Y2.5e-3", true}, {"G0 Z.E+2", true},
      {"G1 X1 E1", false}, {"(X1E1)", false}, {"G1 X1 ; X1e1", false}, {"G1 X1E", false},
      {"M5 (Spindle stop)", false}, {"G0 X10 Y5", false}, {"G1 Xe1", false},
      {"X1E-5", true},   {"G1 X1.5E3", true}, {"Y2.E+1", true}, {"X1E5", true},
      {"X1 E-5", false}, {"X1E", false},   {"XE5", false},   {"(X1E5) X1", false},
      {"[1E5] X1", false}, {"X1 ; 1E5", false}, {"G1 X1e-5", true}, {"X1EA", false},
      {"G1 X1.5e+02 Y1e-05", true}, {"Y2.e3", true}, {"X1 e-5", false}, {"(x1e5) X1", false},
      {"(open comment X1E5", false}, {"(a) X1E5", true}, {"[a) X1E5", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasExponentNumber(c.line), c.refused) << c.line;
}

}  // namespace
}  // namespace numtext
