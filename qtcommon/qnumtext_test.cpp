#include "qnumtext.h"

#include <gtest/gtest.h>

#include <clocale>

#include "numtext_cases.h"

namespace qtc {
namespace {

// The locale from the environment, as a Qt program takes it at start: the
// Russian run must still write and read a point.
const bool kLocaleFromEnvironment = [] {
  std::setlocale(LC_ALL, "");
  return true;
}();

TEST(QNumText, FormsAsTheStdTexts) {
  ASSERT_TRUE(kLocaleFromEnvironment);
  for (const auto& c : numtext::cases::General()) {
    EXPECT_EQ(FormatGeneralQ(c.in).toStdString(), c.out) << "value " << c.in;
  }
  for (const auto& c : numtext::cases::Fixed()) {
    EXPECT_EQ(FormatFixedQ(c.in, c.decimals).toStdString(), c.out) << c.in << " with " << c.decimals;
  }
  for (const auto& c : numtext::cases::Int()) EXPECT_EQ(FormatIntQ(c.in).toStdString(), c.out);
}

TEST(QNumText, ReadsAsTheStdParsers) {
  for (const auto& c : numtext::cases::FloatIn()) {
    EXPECT_EQ(ParseFloat(QString::fromUtf8(c.in)), c.out) << '"' << c.in << '"';
  }
  for (const auto& c : numtext::cases::Int32In()) {
    EXPECT_EQ(ParseInt32(QString::fromUtf8(c.in)), c.out) << '"' << c.in << '"';
  }
}

}  // namespace
}  // namespace qtc
