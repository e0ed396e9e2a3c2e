// The help file's encodings: a Windows-1251 file is read as such and, when
// edited, written back in Windows-1251 with its own line ends; UTF-8 stays
// UTF-8.
#include "helptext.h"

#include <gtest/gtest.h>

#include <string>

namespace cncctl {
namespace {

// "Привет, ёж №5 «—»" in Windows-1251.
const std::string kCp1251 = "\xCF\xF0\xE8\xE2\xE5\xF2, \xB8\xE6 \xB9" "5 \xAB\x97\xBB";
const std::string kUtf8 = "Привет, ёж №5 «—»";

TEST(HelpText, Windows1251BothWays) {
  EXPECT_EQ(Windows1251ToUtf8(kCp1251), kUtf8);
  EXPECT_EQ(Utf8ToWindows1251(kUtf8), kCp1251);
  // Every byte, the one the code page leaves out included, comes back.
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string utf8 = Windows1251ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  EXPECT_EQ(Utf8ToWindows1251(utf8), all);
  // A character the code page has no place for.
  EXPECT_EQ(Utf8ToWindows1251("ü"), std::nullopt);
}

TEST(HelpText, StrictUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
  } cases[] = {
      {"", true},           {"plain", true},          {kUtf8, true},
      {"\xF0\x9F\x94\xA7", true},                      // U+1F527
      {kCp1251, false},     {"\xC0\xAF", false},      // overlong
      {"\xED\xA0\x80", false},                         // a surrogate
      {"\xF4\x90\x80\x80", false},                     // above U+10FFFF
      {"\xD0", false},      {"\x80", false},          // cut short, stray continuation
  };
  for (const Case& c : cases) EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << ::testing::PrintToString(c.bytes);
}

TEST(HelpText, ReadAndWrittenBackInItsOwnForm) {
  struct Case {
    const char* what;
    std::string file;
    std::string text;  // as the Help tab gets it
    TTextEncoding encoding;
    bool crlf;
  } cases[] = {
      {"UTF-8 with LF", kUtf8 + "\n2\n", kUtf8 + "\n2\n", TTextEncoding::Utf8, false},
      {"Windows-1251 with CR LF", kCp1251 + "\r\n2\r\n", kUtf8 + "\n2\n", TTextEncoding::Windows1251, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const THelpText read = DecodeHelpText(c.file);
    EXPECT_EQ(read.Utf8, c.text);
    EXPECT_EQ(read.Encoding, c.encoding);
    EXPECT_EQ(read.CrLf, c.crlf);
    EXPECT_EQ(EncodeHelpText(read.Utf8, read), c.file);
  }
  // An edit the old code page cannot hold is written as UTF-8, losing nothing.
  const THelpText old = DecodeHelpText(kCp1251 + "\r\n");
  EXPECT_EQ(EncodeHelpText("Fräse ü\n", old), "Fräse ü\r\n");
}

}  // namespace
}  // namespace cncctl
