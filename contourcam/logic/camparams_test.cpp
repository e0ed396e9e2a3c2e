/*
 * Tests for the CAM parameter routines: how ReadCamParams turns typed texts into values, the
 * rounding in ToolCodeOf, the line ends SplitTextLines accepts, and reading and writing cam.par on
 * disk. The cam.par tests share the ScratchDir fixture, which gives each test its own empty folder
 * under the system temp directory and removes it afterwards. The table-driven cases change one
 * text at a time from InitialParamTexts, so each field's fallback is checked on its own.
 */
#include "camparams.h"

#include "camtexts.h"
#include "filesizelimit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace cam {
namespace {

namespace fs = std::filesystem;

// A scratch folder removed at the end of each test.
class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    // Joining the process id and the test name keeps concurrent runs and different tests out of
    // each other's folders; remove_all first clears what an aborted earlier run left.
    dir_ = fs::temp_directory_path() /
           ("camparams_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Owner permissions are added back before removal, so cleanup still works when a test leaves
    // the folder unwritable; the error_code keeps a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  void Write(const fs::path& file, const std::string& bytes) {
    // Binary mode writes the bytes exactly, so CR LF reaches the reader untranslated.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  fs::path dir_;
};

TEST(ReadCamParams, FormTextsGiveZerosAndTheHiddenRange) {
  const TCamParams p = ReadCamParams(InitialParamTexts());
  TCamParams want;
  want.CoordRange = 100;
  EXPECT_EQ(p, want);
}

// Each text that is not a usable number takes its field's default; a text
// that reads, "0" included, is taken as it is.
TEST(ReadCamParams, BadTextsTakeTheirDefaultAndIntegersRoundHalfToEven) {
  struct Case { int field; const char* text; double value; };
  // Rounding is half to even, so "2500.5" gives 2500 and "2501.5" gives 2502. "2147483647.5"
  // rounds to 2147483648, which does not fit 32 bits, so it gives the default 6000. " 2.5 " shows
  // that surrounding spaces still read as a number.
  const Case cases[] = {
      {kDiameter, "abc", 3.0}, {kDiameter, "3,5", 3.0}, {kDiameter, "inf", 3.0},
      {kDiameter, "nan", 3.0}, {kDiameter, "", 3.0}, {kDiameter, "3.175", 3.175},
      {kRpm, "2500.5", 2500}, {kRpm, "2501.5", 2502}, {kRpm, "1e10", 6000},
      {kRpm, "-1e10", 6000}, {kRpm, "inf", 6000}, {kRpm, "2147483647", 2147483647},
      {kRpm, "2147483647.5", 6000}, {kHorizontalFeed, "abc", 300}, {kVerticalFeed, "nan", 60},
      {kStartHeight, "x", 0.0}, {kCutDepth, "1e400", -3.0}, {kCutDepth, "0", 0.0},
      {kDepthPerPass, "-", 1.0}, {kRapidLift, "15 mm", 15.0}, {kCoordRange, "abc", 600},
      {kCoordRange, "1e10", 600}, {kSlowLift, "abc", 3.0}, {kSlowLift, " 2.5 ", 2.5},
  };
  for (const auto& c : cases) {
    TParamTexts texts = InitialParamTexts();
    texts[c.field] = c.text;
    const TCamParams p = ReadCamParams(texts);
    // The values are listed in TParamIndex order, so got[c.field] is the field the case changed;
    // integers are widened to double to share one expected column.
    const double got[] = {p.CutterDiameter, double(p.SpindleRpm), double(p.HorizontalFeed),
                          double(p.VerticalFeed), p.StartHeight, p.CutDepth, p.DepthPerPass,
                          p.RapidLift, double(p.CoordRange), p.SlowLift};
    EXPECT_EQ(got[c.field], c.value) << "field " << c.field << " text \"" << c.text << "\"";
  }
}

TEST(ToolCodeOf, DiameterInHundredthsRoundedHalfToEven) {
  TCamParams p;
  p.CutterDiameter = 3.175;  // 317.5 in doubles
  EXPECT_EQ(ToolCodeOf(p), 318);
  p.CutterDiameter = 3.0;
  EXPECT_EQ(ToolCodeOf(p), 300);
  p.CutterDiameter = 1e300;  // saturates, never undefined
  EXPECT_EQ(ToolCodeOf(p), 2147483647);
}

TEST(SplitTextLines, AnyLineEndAndNoPhantomLastLine) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitTextLines("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\rb"), (V{"a", "b"}));
  EXPECT_EQ(SplitTextLines("a\n\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitTextLines(""), V{});
  // A line end closes the empty line before it and adds none after it, so "\n" gives exactly one
  // empty line.
  EXPECT_EQ(SplitTextLines("\n"), V{""});
}

using CamParFile = ScratchDir;

TEST_F(CamParFile, MissingFileIsNoLines) {
  EXPECT_FALSE(ReadCamParFile((dir_ / "ust" / "cam.par").string()));
}

TEST_F(CamParFile, CrLfFileReadsItsTenTexts) {
  // The eleventh line shows that ReadCamParFile returns every line and the caller keeps the first
  // ten.
  Write(dir_ / "cam.par", "3\r\n6000\r\n300\r\n60\r\n0\r\n-3\r\n1\r\n15\r\n600\r\n3\r\nextra\r\n");
  const auto lines = ReadCamParFile((dir_ / "cam.par").string());
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->Lines.size(), 11u);
  TParamTexts texts;
  for (int i = 0; i < kParamCount; ++i) texts[i] = lines->Lines[i];
  EXPECT_EQ(ReadCamParams(texts), kParamDefaults);
}

TEST_F(CamParFile, WriteCreatesTheFolderAndKeepsTextsAsTyped) {
  TParamTexts texts = InitialParamTexts();
  texts[kDiameter] = "abc";
  texts[kRpm] = "3.50";
  const fs::path ust = dir_ / "ust";
  std::string error;
  ASSERT_TRUE(WriteCamParFile(ust.string(), texts, &error)) << error;
  // Each text is kept as typed and ends with LF, which is how a new file is written.
  EXPECT_EQ(Read(ust / "cam.par"), "abc\n3.50\n0\n0\n0\n0\n0\n0\n100\n0\n");
  const auto back = ReadCamParFile((ust / "cam.par").string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Lines[0], "abc");
}

TEST_F(CamParFile, FailedWriteIsReportedAndTheOldFileStays) {
  const fs::path ust = dir_ / "ust";
  fs::create_directories(ust);
  Write(ust / "cam.par", "old\n");
  std::string error;
  {
    // The limit is lifted when this scope ends, before the checks below read the folder.
    const cnc::testing::TFileSizeLimit limit(4);  // fails the write for root too
    EXPECT_FALSE(WriteCamParFile(ust.string(), InitialParamTexts(), &error));
  }
  EXPECT_NE(error.find("cam.par"), std::string::npos) << error;
  EXPECT_EQ(Read(ust / "cam.par"), "old\n");
  int entries = 0;  // no temporary file left behind
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(ust)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(CamParFile, FolderInTheWayOfUstIsReported) {
  // A plain file at the ust path makes create_directories fail quietly, and the write that follows
  // is what reports the error.
  Write(dir_ / "ust", "a file where the folder should be");
  std::string error;
  EXPECT_FALSE(WriteCamParFile((dir_ / "ust").string(), InitialParamTexts(), &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace cam
