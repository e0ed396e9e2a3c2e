/*
 * Checks that the QString wrappers match the std numtext functions by running each shared case
 * table from numtext_cases.h through them and comparing against the table's expected text or
 * value.
 */
#include "qnumtext.h"

#include <gtest/gtest.h>


#include "numtext_cases.h"

namespace qtc {
namespace {

TEST(QNumText, FormsAsTheStdTexts) {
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
    // Inputs are built from UTF-8 so that the wrapper's conversion back gives exactly the bytes
    // each std case was written for.
    EXPECT_EQ(ParseFloat(QString::fromUtf8(c.in)), c.out) << '"' << c.in << '"';
  }
  for (const auto& c : numtext::cases::Int32In()) {
    EXPECT_EQ(ParseInt32(QString::fromUtf8(c.in)), c.out) << '"' << c.in << '"';
  }
}

}  // namespace
}  // namespace qtc
