#include "textcode.h"

#include <gtest/gtest.h>

#include <string>

namespace textcode::textcode_test {
namespace {

// Every defined byte of both code pages comes back as it was: a file read
// through UTF-8 and written again keeps its bytes.
TEST(CodePage, EveryDefinedByteSurvivesTheRoundTrip) {
  for (const TCodePage cp : {TCodePage::Cp1251, TCodePage::Cp866}) {
    for (int b = 1; b < 256; ++b) {
      const std::string stored(1, static_cast<char>(b));
      if (CharOf(static_cast<uint8_t>(b), cp) == 0) {
        EXPECT_EQ(ToUtf8(stored, cp), "\xEF\xBF\xBD") << b;  // U+FFFD, and it has no way back
        EXPECT_FALSE(FromUtf8(ToUtf8(stored, cp), cp)) << b;
        continue;
      }
      EXPECT_EQ(FromUtf8(ToUtf8(stored, cp), cp), stored) << static_cast<int>(cp) << " byte " << b;
    }
  }
}

TEST(CodePage, RussianWordsInBothPages) {
  const std::string word = "(Деталь: крышка корпуса)";
  struct Case { TCodePage cp; std::string stored; };
  const Case cases[] = {
      {TCodePage::Cp1251, "(\xC4\xE5\xF2\xE0\xEB\xFC: \xEA\xF0\xFB\xF8\xEA\xE0 \xEA\xEE\xF0\xEF\xF3\xF1\xE0)"},
      {TCodePage::Cp866, "(\x84\xA5\xE2\xA0\xAB\xEC: \xAA\xE0\xEB\xE8\xAA\xA0 \xAA\xAE\xE0\xAF\xE3\xE1\xA0)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToUtf8(c.stored, c.cp), word);
    EXPECT_EQ(FromUtf8(word, c.cp), c.stored);
  }
  // A character the page has no byte for, and bytes that are no UTF-8.
  EXPECT_FALSE(FromUtf8("G1 X1 (\xE2\x82\xAC)", TCodePage::Cp866));  // the euro sign
  EXPECT_EQ(FromUtf8("\xE2\x82\xAC", TCodePage::Cp1251), "\x88");
  EXPECT_FALSE(FromUtf8("\xD0", TCodePage::Cp1251));
}

TEST(Utf16, BothByteOrdersSurrogatesAndBrokenInput) {
  const std::string text = "G1 X2 (чистовой) \xF0\x9F\x94\xA7";  // a wrench, outside the BMP
  for (const bool big : {false, true}) {
    const auto bytes = Utf8ToUtf16(text, big);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(bytes->size(), 2 * (17 + 2));
    EXPECT_EQ(Utf16ToUtf8(*bytes, big), text);
  }
  EXPECT_EQ(*Utf8ToUtf16("G", false), std::string("G\0", 2));
  EXPECT_EQ(*Utf8ToUtf16("G", true), std::string("\0G", 2));
  EXPECT_FALSE(Utf16ToUtf8(std::string("G\0X", 3), false));                // odd length
  EXPECT_FALSE(Utf16ToUtf8(std::string("\x00\xDC", 2), false));             // low half alone
  EXPECT_FALSE(Utf16ToUtf8(std::string("\x00\xD8G\0", 4), false));          // high half, then no low
  EXPECT_FALSE(Utf8ToUtf16("\xC0\xAF", false));                             // overlong
}

TEST(Utf8, WellFormedOnly) {
  EXPECT_TRUE(IsUtf8("G1 X1 (чистовой)"));
  EXPECT_TRUE(IsUtf8(""));
  EXPECT_FALSE(IsUtf8("(\xC4\xE5\xF2\xE0\xEB\xFC)"));
  EXPECT_FALSE(IsUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(IsUtf8("\xE2\x82"));      // cut short
}

}  // namespace
}  // namespace textcode::textcode_test
