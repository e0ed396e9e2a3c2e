#include "textfile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cam::textfile_test {
namespace {

using V = std::vector<std::string>;

// Each file is judged by its bytes alone and read into the same UTF-8
// lines; written back unedited, it is the very file it was.
TEST(TextFile, EncodingsAreJudgedAndUneditedFilesComeBackWhole) {
  struct Case {
    const char* what;
    std::string bytes;
    TTextEncoding encoding;
    V lines;
  };
  const Case cases[] = {
      {"plain ASCII, CR LF", "G90\r\nG1 X1\r\n", TTextEncoding::Utf8, {"G90", "G1 X1"}},
      {"UTF-8 with its mark, no final line end", "\xEF\xBB\xBFG90\n(Фаска)", TTextEncoding::Utf8, {"G90", "(Фаска)"}},
      {"Windows-1251, CR alone", "(\xD4\xE0\xF1\xEA\xE0)\rG90\r", TTextEncoding::Cp1251, {"(Фаска)", "G90"}},
      {"DOS 866", "(\x94\xA0\xE1\xAA\xA0)\nG90\n", TTextEncoding::Cp866, {"(Фаска)", "G90"}},
      {"UTF-16 big-endian without a mark", std::string("\0G\0""9\0""0\0\n\0(\x04$\x04""0\0)\0\n", 18),
       TTextEncoding::Utf16Be, {"G90", "(Фа)"}},
  };
  for (const Case& c : cases) {
    const TDecodedFile file = DecodeTextFile(c.bytes);
    EXPECT_EQ(file.File.Encoding, c.encoding) << c.what;
    EXPECT_EQ(file.Lines, c.lines) << c.what;
    const TEncodedFile back = EncodeTextFile(file.Lines, file.File);
    EXPECT_TRUE(back.Unwritable.empty()) << c.what;
    // A final line end is always written.
    const std::string lineEnd = file.File.LineEnd;
    std::string whole = c.bytes;
    if (c.encoding == TTextEncoding::Utf8 && !whole.ends_with(lineEnd)) whole += lineEnd;
    EXPECT_EQ(back.Bytes, whole) << c.what;
  }
}

// A line the code page has no bytes for is named, and nothing is written.
TEST(TextFile, LinesTheEncodingCannotHoldAreNamed) {
  const TDecodedFile file = DecodeTextFile("(\xD4\xE0\xF1\xEA\xE0)\nG90\n");
  EXPECT_TRUE(CanWrite(file.File, "(Фаска €)"));
  EXPECT_FALSE(CanWrite(file.File, "(中)"));
  const TEncodedFile out = EncodeTextFile({"(Фаска)", "(中)", "G90", "(ß)"}, file.File);
  EXPECT_EQ(out.Unwritable, (std::vector<int32_t>{2, 4}));
  EXPECT_TRUE(out.Bytes.empty());
}

}  // namespace
}  // namespace cam::textfile_test
