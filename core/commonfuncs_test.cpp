#include "commonfuncs.h"
#include "atomicfile.h"
#include "filesizelimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace cnc {
namespace {

namespace fs = std::filesystem;

TEST(Bits, SetClearTestCopy) {
  uint8_t b = 0;
  SetBit(b, 7);
  SetBit(b, 0);
  EXPECT_EQ(b, 0x81);
  ClearBit(b, 7);
  EXPECT_EQ(b, 0x01);
  EXPECT_TRUE(BitTest(0x80, 7));
  EXPECT_FALSE(BitTest(0x7F, 7));
  EXPECT_TRUE(BitsEqual(0x04, 0xFF, 2));
  EXPECT_FALSE(BitsEqual(0x04, 0xFB, 2));
  uint8_t t = 0xFF;
  CopyBitInverted(0b00000100, 2, t);
  EXPECT_EQ(t, 0xFB);
  CopyBit(0b00000100, 2, t);
  EXPECT_EQ(t, 0xFF);
  CopyBit(0, 0, t);
  EXPECT_EQ(t, 0xFE);
}

TEST(Ring, IndexRuleAndFullRing) {
  EXPECT_EQ(RingNext(15), 0);
  EXPECT_EQ(RingNext(0), 1);
  TRing full{15, 0};
  EXPECT_EQ(RingPut(full), -1);
  EXPECT_EQ(full.WriteIdx, 15);  // a full ring is left alone
  TRing room{15, 1};
  EXPECT_EQ(RingPut(room), 0);
  EXPECT_EQ(room.WriteIdx, 0);
  // From empty, 15 slots can be queued while one is being filled.
  TRing r{};
  int queued = 0;
  while (RingPut(r) != -1) ++queued;
  EXPECT_EQ(queued, 15);
}

TEST(Helpers, MinOf3AndByteToBits) {
  EXPECT_EQ(MinOf3(3, 1, 2), 1);
  EXPECT_EQ(MinOf3(-1, 1, -2), -2);
  EXPECT_EQ(ByteToBits(0), "0000 0000");
  EXPECT_EQ(ByteToBits(128), "1000 0000");
  EXPECT_EQ(ByteToBits(0xA5), "1010 0101");
}

class GridFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("gridfile-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  static TGridTable Marked(int cols, int rows) {
    TGridTable g(cols, rows);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) g.SetCell(c, r, "old" + std::to_string(c) + "." + std::to_string(r));
    return g;
  }
  static std::string Lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "L" + std::to_string(i) + "\n";
    return s;
  }
  fs::path dir_;
};

TEST_F(GridFile, SpindleModelIsSavedColumnByColumnAs126Lines) {
  TGridTable g = Marked(6, 21);
  ASSERT_TRUE(SaveGridToFile(g, Path("m.sp")));
  const std::string text = *ReadWholeFile(Path("m.sp"));
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 126);
  EXPECT_EQ(text.substr(0, 16), "old0.0\nold0.1\nol");
  EXPECT_NE(text.find("old0.20\nold1.0\n"), std::string::npos);  // column 0 whole, then column 1
  TGridTable back(6, 21);
  LoadGridFromFile(back, Path("m.sp"));
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 21; ++r) EXPECT_EQ(back.Cell(c, r), g.Cell(c, r));
}

TEST_F(GridFile, ShortLongAndMissingFiles) {
  struct Case { const char* what; int lines; int filledCells; };
  const Case cases[] = {{"30 lines", 30, 30}, {"200 lines", 200, 126}, {"empty", 0, 0}};
  for (const auto& c : cases) {
    std::ofstream(Path("f.sp"), std::ios::binary) << Lines(c.lines);
    TGridTable g = Marked(6, 21);
    LoadGridFromFile(g, Path("f.sp"));
    for (int k = 0; k < 126; ++k) {
      const int col = k / 21, row = k % 21;
      const std::string want = k < c.filledCells ? "L" + std::to_string(k)
                                                 : "old" + std::to_string(col) + "." + std::to_string(row);
      EXPECT_EQ(g.Cell(col, row), want) << c.what << " cell " << col << "," << row;
    }
    EXPECT_EQ(g.ColCount(), 6);
    EXPECT_EQ(g.RowCount(), 21);
  }
  TGridTable g = Marked(6, 21);
  LoadGridFromFile(g, Path("missing.sp"));
  EXPECT_EQ(g.Cell(5, 20), "old5.20");
  // A folder in the file's place cannot be read: it is no empty file.
  fs::create_directory(Path("folder.sp"));
  EXPECT_FALSE(ReadWholeFile(Path("folder.sp")).has_value());
  LoadGridFromFile(g, Path("folder.sp"));
  EXPECT_EQ(g.Cell(0, 0), "old0.0");
}

TEST(GridText, AcceptsEveryUsualLineEnd) {
  TGridTable g(1, 4);
  LoadGridFromText(g, "a\r\nb\rc\n\n");
  EXPECT_EQ(g.Cell(0, 0), "a");
  EXPECT_EQ(g.Cell(0, 1), "b");
  EXPECT_EQ(g.Cell(0, 2), "c");
  EXPECT_EQ(g.Cell(0, 3), "");  // an empty line is a cell, the final line end is not
  TGridTable h(1, 2);
  h.SetCell(0, 1, "kept");
  LoadGridFromText(h, "x\n");
  EXPECT_EQ(h.Cell(0, 1), "kept");
}

TEST_F(GridFile, FailedSaveLeavesTheOldFileWhole) {
  TGridTable g = Marked(2, 2);
  ASSERT_TRUE(SaveGridToFile(g, Path("keep.sp")));
  const std::string before = *ReadWholeFile(Path("keep.sp"));
  std::string error;
  // A folder that does not exist: nothing can be written.
  EXPECT_FALSE(SaveGridToFile(g, Path("nowhere/x.sp"), &error));
  EXPECT_NE(error.find("nowhere"), std::string::npos);
  // A read-only folder (unless we are root, who may write anyway).
  if (::geteuid() != 0) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    g.SetCell(0, 0, "new");
    EXPECT_FALSE(SaveGridToFile(g, Path("keep.sp"), &error));
    fs::permissions(dir_, fs::perms::owner_all);
  }
  EXPECT_EQ(*ReadWholeFile(Path("keep.sp")), before);
  // No temporary files are left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(GridFile, SavedFileGetsOrdinaryPermissions) {
  ASSERT_TRUE(WriteFileAtomically(Path("p.txt"), "x"));
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(Path("p.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST_F(GridFile, ReplacedFileKeepsItsModeAndLinksStay) {
  ASSERT_TRUE(WriteFileAtomically(Path("m.txt"), "old"));
  fs::permissions(Path("m.txt"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(WriteFileAtomically(Path("m.txt"), "new"));
  struct stat st {};
  ASSERT_EQ(::stat(Path("m.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(*ReadWholeFile(Path("m.txt")), "new");

  // Saving through a link writes the file it names; the link stays a link.
  fs::create_symlink("m.txt", Path("link.txt"));
  ASSERT_TRUE(WriteFileAtomically(Path("link.txt"), "through"));
  EXPECT_TRUE(fs::is_symlink(Path("link.txt")));
  EXPECT_EQ(*ReadWholeFile(Path("m.txt")), "through");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2);
}

// A write that fails leaves the old file whole and names the file. The
// file-size limit fails the write for root too; a read-only file is refused
// as a direct write would refuse it, which only root may pass.
TEST_F(GridFile, FailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(WriteFileAtomically(Path("big.txt"), "old"));
  {
    const cnc::testing::TFileSizeLimit limit(2);  // fails the write for root too
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Path("big.txt"), "longer than the limit", &error));
    EXPECT_NE(error.find("big.txt"), std::string::npos) << error;
  }
  EXPECT_EQ(*ReadWholeFile(Path("big.txt")), "old");

  ASSERT_TRUE(WriteFileAtomically(Path("ro.txt"), "old"));
  fs::permissions(Path("ro.txt"), fs::perms::owner_read);
  if (::geteuid() != 0) {
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(Path("ro.txt"), "new", &error));
    EXPECT_NE(error.find("ro.txt"), std::string::npos) << error;
    EXPECT_EQ(*ReadWholeFile(Path("ro.txt")), "old");
  }
  fs::permissions(Path("ro.txt"), fs::perms::owner_all);

  int entries = 0;  // no temporary file left behind
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2);
}

}  // namespace
}  // namespace cnc
