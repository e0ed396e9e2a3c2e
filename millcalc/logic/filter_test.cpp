/*
 * Checks that every text a click can produce parses back to the same field and value, including
 * empty text, inner quotes and leading blanks. Also checks that only the field= "text" form
 * parses, and that a blank expression gives the empty filter.
 */
#include "filter.h"

#include <gtest/gtest.h>

namespace millcalc {
namespace {

TEST(Filter, ClickedCellTextReadsBackExactly) {
  // The leading-blanks text shows that trimming touches only the whole expression, never the text
  // inside the quotes.
  const char* texts[] = {"Фторопласт", "2", "", "Д16Т \"дюраль\"", "a\"", "  lead blanks"};
  for (const char* t : texts) {
    const std::string e = FilterExpression("MATERIAL", t);
    const auto f = ParseFilter(e);
    ASSERT_TRUE(f.has_value()) << e;
    EXPECT_EQ(f->Field, "MATERIAL");
    EXPECT_EQ(f->Value, t) << e;
  }
  EXPECT_EQ(FilterExpression("NZ", "2"), "NZ= \"2\"");
}

TEST(Filter, OnlyFieldEqualsQuotedTextIsAnExpression) {
  struct Case {
    const char* in;
    std::optional<TFilter> out;
  };
  const Case cases[] = {
      {"", TFilter{}},
      {"   ", TFilter{}},
      {"D=\"2\"", TFilter{"D", "2"}},
      {" nz  =   \"3\" ", TFilter{"nz", "3"}},
      {"D= 2", std::nullopt},
      {"D= \"2", std::nullopt},
      {"D \"2\"", std::nullopt},
      {"= \"2\"", std::nullopt},
      {"D<> \"2\"", std::nullopt},
      {"MATERIAL= \"a\" OR D= \"2\"", TFilter{"MATERIAL", "a\" OR D= \"2"}},
  };
  for (const auto& c : cases) {
    const auto f = ParseFilter(c.in);
    ASSERT_EQ(f.has_value(), c.out.has_value()) << '"' << c.in << '"';
    if (f) {
      EXPECT_EQ(f->Field, c.out->Field) << c.in;
      EXPECT_EQ(f->Value, c.out->Value) << c.in;
    }
  }
}

}  // namespace
}  // namespace millcalc
