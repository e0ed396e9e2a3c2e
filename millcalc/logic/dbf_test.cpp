// The table format against Debian's shapelib, an independent reader and
// writer of the same files. shapelib insists on a ".dbf" name, so the tests
// copy our files to one.
#include "dbf.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <shapefil.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace millcalc::dbf {
namespace {

namespace fs = std::filesystem;

const std::vector<TField> kFields = {{"MATERIAL", 'C', 50, 0}, {"D", 'C', 10, 0},
                                     {"NZ", 'C', 10, 0},       {"COMMENT", 'C', 100, 0}};
constexpr TDate kToday{2026, 12, 14};

class ScratchDir {
 public:
  ScratchDir() {
    std::string tmpl = (fs::temp_directory_path() / "dbftestXXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~ScratchDir() { fs::remove_all(path_); }
  fs::path operator/(const char* name) const { return path_ / name; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class NumericLocaleC {
 public:
  NumericLocaleC() : saved_(std::setlocale(LC_NUMERIC, nullptr)) { std::setlocale(LC_NUMERIC, "C"); }
  ~NumericLocaleC() { std::setlocale(LC_NUMERIC, saved_.c_str()); }
  NumericLocaleC(const NumericLocaleC&) = delete;
  NumericLocaleC& operator=(const NumericLocaleC&) = delete;

 private:
  std::string saved_;
};

struct DbfCloser {
  void operator()(DBFInfo* h) const { DBFClose(h); }
};
using DbfPtr = std::unique_ptr<DBFInfo, DbfCloser>;

DbfPtr ShapelibOpen(const fs::path& p, const char* mode = "rb") {
  return DbfPtr(DBFOpen(p.c_str(), mode));
}

// shapelib trims the blanks of a character field as we do.
std::string ShapelibText(DBFHandle h, int record, int field) {
  const char* s = DBFReadStringAttribute(h, record, field);
  return s ? s : "<null>";
}

TTable Sample() {
  TTable t = TTable::Create(kFields);
  const std::vector<std::vector<std::string>> rows = {
      {"Фторопласт", "2", "2", "первая"},
      {"Д16Т", "3.175", "1", ""},
      {"удалённая", "6", "4", "стёрта"},
      {"Сталь 45", "12", "4", "Ёж: \"кавычки\" и ; запятые,"},
  };
  for (const auto& row : rows) {
    const size_t r = t.AppendBlank();
    for (size_t f = 0; f < row.size(); ++f) t.SetValue(r, f, row[f]);
  }
  t.SetDeleted(2, true);
  return t;
}

TEST(DbfWrite, ShapelibReadsOurFieldsRecordsAndDeletedFlags) {
  ScratchDir dir;
  const TTable t = Sample();
  WriteFile(dir / "rira.dbf", t.Encode(kToday));
  DbfPtr h = ShapelibOpen(dir / "rira.dbf");
  ASSERT_TRUE(h);
  ASSERT_EQ(DBFGetFieldCount(h.get()), 4);
  for (int f = 0; f < 4; ++f) {
    char name[XBASE_FLDNAME_LEN_READ + 1] = {};
    int width = 0;
    int decimals = 0;
    EXPECT_EQ(DBFGetFieldInfo(h.get(), f, name, &width, &decimals), FTString);
    EXPECT_EQ(std::string(name), kFields[f].Name);
    EXPECT_EQ(width, kFields[f].WidthBytes);
    EXPECT_EQ(decimals, 0);
  }
  ASSERT_EQ(DBFGetRecordCount(h.get()), 4);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(DBFIsRecordDeleted(h.get(), r), r == 2) << r;
    for (int f = 0; f < 4; ++f) EXPECT_EQ(ShapelibText(h.get(), r, f), t.Value(r, f)) << r << "," << f;
  }
  EXPECT_EQ(ShapelibText(h.get(), 3, 3), "Ёж: \"кавычки\" и ; запятые,");
}

TEST(DbfWrite, HeaderCarriesVersionDateCountAndLengths) {
  const std::string bytes = Sample().Encode(kToday);
  ASSERT_GE(bytes.size(), 32u);
  EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0x03);
  EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 126);  // years since 1900
  EXPECT_EQ(static_cast<uint8_t>(bytes[2]), 12);
  EXPECT_EQ(static_cast<uint8_t>(bytes[3]), 14);
  EXPECT_EQ(static_cast<uint8_t>(bytes[4]), 4);  // records, deleted one included
  const size_t headerLen = 32 + 32 * 4 + 1;
  const size_t recordLen = 1 + 50 + 10 + 10 + 100;
  EXPECT_EQ(static_cast<uint8_t>(bytes[8]) | static_cast<uint8_t>(bytes[9]) << 8, headerLen);
  EXPECT_EQ(static_cast<uint8_t>(bytes[10]) | static_cast<uint8_t>(bytes[11]) << 8, recordLen);
  EXPECT_EQ(bytes[headerLen - 1], 0x0D);
  EXPECT_EQ(bytes.size(), headerLen + 4 * recordLen + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_EQ(bytes[headerLen + 2 * recordLen], '*');

  // Read back, the date and the count stay; a later write dates it anew.
  auto read = TTable::Decode(bytes);
  ASSERT_TRUE(read.Table);
  EXPECT_EQ(read.Table->HeaderDate().Year, 2026);
  EXPECT_EQ(read.Table->HeaderDate().Day, 14);
  const std::string again = read.Table->Encode({2027, 1, 2});
  EXPECT_EQ(again.substr(1, 3), std::string("\x7F\x01\x02", 3));
  EXPECT_EQ(again.substr(4), bytes.substr(4));
}

TEST(DbfRead, ShapelibFileIsReadWithItsDeletedRecords) {
  ScratchDir dir;
  {
    DbfPtr h(DBFCreate((dir / "made.dbf").c_str()));
    ASSERT_TRUE(h);
    for (const auto& f : kFields)
      ASSERT_GE(DBFAddField(h.get(), f.Name.c_str(), FTString, f.WidthBytes, 0), 0);
    const char* rows[][4] = {{"Фторопласт", "2", "2", ""},
                             {"Алюминий", "4", "3", "хорошо"},
                             {"Латунь", "1", "1", "удалить"}};
    for (int r = 0; r < 3; ++r)
      for (int f = 0; f < 4; ++f) ASSERT_TRUE(DBFWriteStringAttribute(h.get(), r, f, rows[r][f]));
    ASSERT_TRUE(DBFMarkRecordDeleted(h.get(), 2, 1));
  }
  auto read = TTable::Decode(ReadFile(dir / "made.dbf"));
  ASSERT_TRUE(read.Table) << static_cast<int>(read.Error);
  const TTable& t = *read.Table;
  ASSERT_EQ(t.Fields().size(), 4u);
  for (size_t f = 0; f < 4; ++f) {
    EXPECT_EQ(t.Fields()[f].Name, kFields[f].Name);
    EXPECT_EQ(t.Fields()[f].Type, 'C');
    EXPECT_EQ(t.Fields()[f].WidthBytes, kFields[f].WidthBytes);
  }
  ASSERT_EQ(t.RecordCount(), 3u);
  EXPECT_EQ(t.Value(1, 0), "Алюминий");
  EXPECT_EQ(t.Value(1, 3), "хорошо");
  EXPECT_EQ(t.Value(0, 3), "");
  EXPECT_FALSE(t.IsDeleted(1));
  EXPECT_TRUE(t.IsDeleted(2));
  EXPECT_EQ(*t.FieldIndex("comment"), 3u);
  EXPECT_FALSE(t.FieldIndex("COMMENTS").has_value());
}

// A foreign header keeps every byte we do not own (language driver, flags,
// a numeric field's layout) across a write.
TEST(DbfRead, ForeignHeaderSurvivesAWrite) {
  // shapelib writes and reads numbers in the C library's locale.
  const NumericLocaleC cLocale;
  ScratchDir dir;
  {
    DbfPtr h(DBFCreateEx((dir / "cp.dbf").c_str(), "LDID/38"));
    ASSERT_TRUE(h);
    ASSERT_GE(DBFAddField(h.get(), "NAME", FTString, 8, 0), 0);
    ASSERT_GE(DBFAddField(h.get(), "QTY", FTDouble, 6, 2), 0);
    ASSERT_TRUE(DBFWriteStringAttribute(h.get(), 0, 0, "a"));
    ASSERT_TRUE(DBFWriteDoubleAttribute(h.get(), 0, 1, 1.5));
  }
  const std::string original = ReadFile(dir / "cp.dbf");
  auto read = TTable::Decode(original);
  ASSERT_TRUE(read.Table);
  TTable t = *read.Table;
  EXPECT_EQ(t.Value(0, 1), "1.50");
  const size_t r = t.AppendBlank();
  t.SetValue(r, 0, "b");
  t.SetValue(r, 1, "2.25");
  const std::string written = t.Encode(kToday);
  const size_t headerLen = 32 + 2 * 32 + 1;
  EXPECT_EQ(written.substr(12, headerLen - 12), original.substr(12, headerLen - 12));
  WriteFile(dir / "back.dbf", written);
  DbfPtr h = ShapelibOpen(dir / "back.dbf");
  ASSERT_TRUE(h);
  ASSERT_EQ(DBFGetRecordCount(h.get()), 2);
  EXPECT_EQ(DBFReadDoubleAttribute(h.get(), 1, 1), 2.25);
  EXPECT_EQ(ShapelibText(h.get(), 1, 0), "b");
}

// Text is cut between whole UTF-8 characters: a Cyrillic letter is two
// bytes, so an odd number of bytes left would split one.
TEST(DbfText, LongTextIsCutAtWholeCharacters) {
  struct Case {
    std::string in;
    size_t widthBytes;
    std::string out;
  };
  const std::string cyr30 = [] {
    std::string s;
    for (int i = 0; i < 30; ++i) s += "Ж";
    return s;
  }();
  const Case cases[] = {
      {cyr30, 50, cyr30.substr(0, 50)},                     // 25 letters exactly
      {"a" + cyr30, 50, "a" + cyr30.substr(0, 48)},         // 24 letters, a blank pads
      {"12345678901", 10, "1234567890"},
      {"ab€", 4, "ab"},                                     // three-byte sign left out whole
      {"a😀", 4, "a"},                                     // four-byte sign likewise
      {"Ж", 1, ""},
      {"Фторопласт", 50, "Фторопласт"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CutUtf8(c.in, c.widthBytes), c.out) << c.in;
    TTable t = TTable::Create({{"T", 'C', static_cast<uint8_t>(c.widthBytes), 0}});
    t.SetValue(t.AppendBlank(), 0, c.in);
    auto back = TTable::Decode(t.Encode(kToday));
    ASSERT_TRUE(back.Table);
    EXPECT_EQ(back.Table->Value(0, 0), c.out) << c.in;
  }
  // Shapelib reads the cut field as the whole letters.
  ScratchDir dir;
  TTable t = TTable::Create(kFields);
  t.SetValue(t.AppendBlank(), 0, "a" + cyr30);
  WriteFile(dir / "cut.dbf", t.Encode(kToday));
  DbfPtr h = ShapelibOpen(dir / "cut.dbf");
  ASSERT_TRUE(h);
  EXPECT_EQ(ShapelibText(h.get(), 0, 0), "a" + cyr30.substr(0, 48));
}

// The C library's converter, an independent reading of the same code page.
std::string Iconv(const char* to, const char* from, const std::string& in) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return "<no iconv>";
  std::string src = in;
  std::string out(in.size() * 4 + 4, '\0');
  char* inp = src.data();
  size_t inLeft = src.size();
  char* outp = out.data();
  size_t outLeft = out.size();
  const size_t done = iconv(cd, &inp, &inLeft, &outp, &outLeft);
  iconv_close(cd);
  if (done == static_cast<size_t>(-1)) return "<undefined>";
  out.resize(out.size() - outLeft);
  return out;
}

// Every byte of both Cyrillic code pages reads as the C library reads it,
// and every letter written goes back to its byte; a byte the code page
// leaves undefined reads as the replacement sign.
TEST(DbfCodePage, CyrillicCodePagesAgreeWithTheCLibrary) {
  struct Case {
    uint8_t languageDriver;
    const char* iconvName;
    TCodePage cp;
  };
  const Case cases[] = {{0xC9, "CP1251", TCodePage::Cp1251},
                        {0x26, "CP866", TCodePage::Cp866},
                        {0x65, "CP866", TCodePage::Cp866}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iconvName);
    ASSERT_EQ(CodePageOf(c.languageDriver), c.cp);
    for (int b = 1; b < 256; ++b) {
      const std::string byte(1, static_cast<char>(b));
      std::string expected = Iconv("UTF-8", c.iconvName, byte);
      if (expected == "<undefined>") expected = "\xEF\xBF\xBD";
      EXPECT_EQ(ToUtf8(byte, c.cp), expected) << "byte " << b;
      if (expected != "\xEF\xBF\xBD") {
        EXPECT_EQ(FromUtf8(expected, c.cp, 1), byte) << "byte " << b;
      }
    }
  }
  // What a code page cannot hold is stored as '?', counted, and the cut
  // stays within the field.
  size_t replaced = 0;
  EXPECT_EQ(FromUtf8("Ж€😀abc", TCodePage::Cp866, 4, &replaced), "\x86??a");
  EXPECT_EQ(replaced, 2u);
  EXPECT_EQ(FromUtf8("Ж€😀abc", TCodePage::Cp1251, 10, &replaced), "\xC6\x88?abc");
  EXPECT_EQ(replaced, 1u);
  // Our own tables declare no code page and hold UTF-8; the others are
  // named for the operator.
  EXPECT_EQ(CodePageOf(0x00), TCodePage::Utf8);
  EXPECT_EQ(CodePageOf(0x57), TCodePage::Other);
  EXPECT_EQ(CodePageName(0x57), "Windows-1252");
  EXPECT_EQ(CodePageName(0xC9), "Windows-1251");
  EXPECT_EQ(CodePageName(0x9A), "0x9A");
}

TEST(DbfRead, EmptyTableHasItsFieldsAndNoRecords) {
  ScratchDir dir;
  const std::string bytes = TTable::Create(kFields).Encode(kToday);
  auto read = TTable::Decode(bytes);
  ASSERT_TRUE(read.Table);
  EXPECT_EQ(read.Table->RecordCount(), 0u);
  EXPECT_EQ(read.Table->Fields().size(), 4u);
  WriteFile(dir / "empty.dbf", bytes);
  DbfPtr h = ShapelibOpen(dir / "empty.dbf");
  ASSERT_TRUE(h);
  EXPECT_EQ(DBFGetRecordCount(h.get()), 0);
  EXPECT_EQ(DBFGetFieldCount(h.get()), 4);
}

// Anything that is not a whole table is refused with its reason, so that
// the program never writes a shortened copy over the operator's file.
TEST(DbfRead, DamagedFilesAreRefusedWithTheirReason) {
  const std::string good = Sample().Encode(kToday);
  const size_t headerLen = 32 + 32 * 4 + 1;
  const size_t recordLen = 171;
  const auto patched = [&](size_t at, char c) {
    std::string s = good;
    s[at] = c;
    return s;
  };
  struct Case {
    const char* what;
    std::string bytes;
    TReadError error;
  };
  const Case cases[] = {
      {"nothing", "", TReadError::TooShort},
      {"a text file", "Material;D;Nz\nPTFE;2;2\nand more text to fill a header", TReadError::UnknownVersion},
      {"header cut", good.substr(0, 100), TReadError::Truncated},
      {"record length wrong", patched(10, 0x10), TReadError::BadHeader},
      {"field width zero", patched(32 + 16, 0), TReadError::BadHeader},
      {"no end of descriptors", patched(headerLen - 1, 'X'), TReadError::BadHeader},
      {"record flag", patched(headerLen + recordLen, 'X'), TReadError::BadRecordFlag},
  };
  for (const auto& c : cases) {
    auto read = TTable::Decode(c.bytes);
    EXPECT_FALSE(read.Table.has_value()) << c.what;
    EXPECT_EQ(read.Error, c.error) << c.what;
  }
  // Without its end byte, or with bytes after it, the table is whole.
  for (const std::string& whole : {good.substr(0, good.size() - 1), good + "trailing"}) {
    const auto read = TTable::Decode(whole);
    ASSERT_TRUE(read.Table);
    EXPECT_FALSE(read.Mismatch);
    EXPECT_EQ(read.Table->RecordCount(), 4u);
  }
}

// A header that counts fewer or more records than the file holds, or a
// record cut off at the end: every whole record is read, the disagreement
// reported, and shapelib (which trusts the header) shows what a reader
// going by the count would see.
TEST(DbfRead, RecordsDisagreeingWithTheCountAreReadAndReported) {
  ScratchDir dir;
  const std::string good = Sample().Encode(kToday);
  const size_t headerLen = 32 + 32 * 4 + 1;
  const size_t recordLen = 171;
  const auto counted = [&](uint8_t n) {
    std::string s = good;
    s[4] = static_cast<char>(n);
    return s;
  };
  const std::string records = good.substr(0, good.size() - 1);  // without the end byte
  struct Case {
    const char* what;
    std::string bytes;
    TCountMismatch mismatch;
    int shapelibRecords;  // shapelib takes the header's word
  };
  const Case cases[] = {
      {"header counts 1 of 4", counted(1), {1, 4, false}, 1},
      {"header counts 0 of 4", counted(0), {0, 4, false}, 0},
      {"header counts 5 of 4", counted(5), {5, 4, false}, 5},
      {"last record cut", good.substr(0, headerLen + 4 * recordLen - 1), {4, 3, true}, 4},
      {"uncounted record cut", records + std::string(recordLen / 2, ' '), {4, 4, true}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto read = TTable::Decode(c.bytes);
    ASSERT_TRUE(read.Table);
    ASSERT_TRUE(read.Mismatch);
    EXPECT_EQ(read.Mismatch->HeaderCount, c.mismatch.HeaderCount);
    EXPECT_EQ(read.Mismatch->WholeRecords, c.mismatch.WholeRecords);
    EXPECT_EQ(read.Mismatch->PartialRecord, c.mismatch.PartialRecord);
    ASSERT_EQ(read.Table->RecordCount(), c.mismatch.WholeRecords);
    for (size_t r = 0; r < read.Table->RecordCount(); ++r) {
      EXPECT_EQ(read.Table->Value(r, 0), Sample().Value(r, 0));
      EXPECT_EQ(read.Table->IsDeleted(r), r == 2);
    }
    WriteFile(dir / "m.dbf", c.bytes);
    DbfPtr h = ShapelibOpen(dir / "m.dbf");
    ASSERT_TRUE(h);
    EXPECT_EQ(DBFGetRecordCount(h.get()), c.shapelibRecords);
  }
}

}  // namespace
}  // namespace millcalc::dbf
