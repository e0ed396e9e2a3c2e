// The loader without a window: what it refuses and says, what it measures,
// whom it asks, and that a refused file leaves the loaded program alone.
#include "loader.h"
#include "run.h"

#include "cncglobals.h"
#include "gcode.h"
#include "corpus_files.h"
#include "planner.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using cncctl::kLoadOk;
using cncctl::kLoadReadFailed;
using cncctl::LoadGcodeFile;

// Everything the loader told the window, in order.
struct TRecordingHost {
  // One entry per ShowNotice call; every refused load in these tests expects exactly one, and a
  // successful load expects none.
  QStringList notices;
  QStringList messages;
  QStringList captions;
  QString dialogCaption;
  // askedTools and proposals grow together: proposals[i] is ToolDiameter as it stood when tool
  // askedTools[i] was asked, that is, what the dialog would have offered.
  std::vector<int32_t> askedTools;
  std::vector<double> proposals;
  // Answers per question, in order; when they run out the proposal stands.
  std::vector<double> answers;
  // The pointer handed to SetListings on the last call; it stays null when the loader never
  // reaches the listings, as on every refused file.
  const std::vector<std::string>* listing = nullptr;
  int listingCalls = 0;
  QString estimate;
  // NAN until SetZMeterRange is called.
  double meterMax = NAN, meterMin = NAN;
  int fits = 0;

  // The lambdas capture this, so the returned host may only be used while this recorder lives;
  // Load hands it straight to LoadGcodeFile for one call.
  cncctl::TLoadHost Bind() {
    cncctl::TLoadHost h;
    h.ShowNotice = [this](const QString& t) { notices << t; };
    h.ShowMessage = [this](const QString& t) { messages << t; };
    h.SetToolDialogCaption = [this](const QString& t) { dialogCaption = t; };
    h.AskToolDiameter = [this](int32_t tool) {
      askedTools.push_back(tool);
      proposals.push_back(cncctl::ToolDiameter);
      // The n-th question takes answers[n-1]: with answers {0, 0, 2} the third question sets 2.
      // Once the answers run out, ToolDiameter keeps the proposal.
      if (askedTools.size() <= answers.size()) cncctl::ToolDiameter = answers[askedTools.size() - 1];
    };
    h.SetZMeterRange = [this](double mx, double mn) { meterMax = mx, meterMin = mn; };
    h.SetListings = [this](const std::vector<std::string>* lines) {
      listing = lines;
      ++listingCalls;
    };
    h.SetEstimate = [this](const QString& t) { estimate = t; };
    h.FitView = [this] { ++fits; };
    h.SetCaption = [this](const QString& t) { captions << t; };
    return h;
  }
};

class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loader writes into core globals (ProgramLines, ToolRadius, Ust, ProgramBox), so each
    // test starts from the reset state, not from the last test's program.
    cnc::ResetCoreGlobals();
    // No machine: the loader plans no move (the move check has its own test).
    cnc::Ust.MaxFeed.X = 2000.0;
    // Limits of -10..50 keep the small programs below free of Z warnings.
    cnc::Ust.TableMin.Z = -10.0;
    cnc::Ust.TableMax.Z = 50.0;
    cncctl::TotalMin = 0.0;
    // The process id and the test name make the folder unique, so parallel runs and separate tests
    // never share files.
    dir_ = fs::temp_directory_path() /
           ("loader_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an aborted earlier run may have left under the same name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  QString Write(const std::string& name, const std::string& content) {
    const fs::path p = dir_ / name;
    // Binary mode writes the line ends exactly as given, so the CR LF and lone-CR contents reach
    // the loader unchanged.
    std::ofstream(p, std::ios::binary) << content;
    return QString::fromStdString(p.string());
  }
  int32_t Load(const std::string& name, const std::string& content, TRecordingHost& host) {
    return LoadGcodeFile(Write(name, content), host.Bind());
  }

  fs::path dir_;
};

// ---- Messages ---------------------------------------------------------------

TEST_F(LoaderTest, RefusedFilesSayWhyAndWhere) {
  // One refused program: its content, the result it must give and the only notice expected.
  struct Case {
    const char* what;
    std::string content;  // unused for the missing file
    int32_t result;
    const char* notice;   // after the path-less prefix; %PATH% is the path
  };
  const std::vector<Case> cases = {
      {"bad number on the third line", "G0 X0\nG1 X5 F100\nG1 X1.2.3\nG1 X7\n", 2,
       "Uncnown file format : line 3"},
      {"bad number on the first line", "X-\n", 0, "Uncnown file format : line 1"},
      {"F beyond 32 bits", "G1 X1 F99999999999\n", 0, "Uncnown file format : line 1"},
      {"tool number beyond the table under G41", "T2000 G41\nG1 X10\n", 0,
       "Номер инструмента при G41/G42 вне 0..1023 : строка 1"},
      {"negative tool under G42 on a later line", "G0 X0\nG42 T-1\n", 1,
       "Номер инструмента при G41/G42 вне 0..1023 : строка 2"},
      // T4 is 4 mm across: a wall of 1 mm between two inside corners is
      // shorter than its radius, so the tool cannot follow that wall.
      {"inside corner too small for the tool", "G41 T4 G1 X0 Y0 F600\nX10\nY1\nX0\n", 2,
       "Фреза больше внутреннего угла или дуги : строка 3"},
      {"inside arc tighter than the tool", "G41 T4 G1 X10 Y0 F600\nG3 X8 Y2 I-2 J0\n", 1,
       "Фреза больше внутреннего угла или дуги : строка 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingHost host;
    EXPECT_EQ(Load("p.nc", c.content, host), c.result);
    EXPECT_EQ(host.notices, QStringList{QString::fromUtf8(c.notice)});
    // A refused load touches neither the listings nor the window caption.
    EXPECT_EQ(host.listingCalls, 0);
    EXPECT_TRUE(host.captions.isEmpty());
  }
}

TEST_F(LoaderTest, UnreadableFileIsNotFound) {
  // Both a path that does not exist and a path that names a folder must fail to read.
  for (const QString& path : {QString::fromStdString((dir_ / "missing.nc").string()),
                              QString::fromStdString(dir_.string())}) {  // a folder
    TRecordingHost host;
    EXPECT_EQ(LoadGcodeFile(path, host.Bind()), kLoadReadFailed);
    // Two spaces, then CR LF, then the path as it was passed.
    EXPECT_EQ(host.notices, QStringList{QStringLiteral("File not found  \r\n") + path});
    EXPECT_EQ(host.listingCalls, 0);
  }
}

TEST_F(LoaderTest, ZLimitWarningsShowBothNumbersAndWidenTheLimits) {
  // Narrow limits, so that both the cut to Z -5 and the rise to Z 12.3456 exceed them.
  cnc::Ust.TableMin.Z = -3.0;
  cnc::Ust.TableMax.Z = 2.0;
  TRecordingHost host;
  ASSERT_EQ(Load("deep.nc", "G0 Z12.3456\nG1 X5 Z-5 F100\n", host), kLoadOk);
  EXPECT_EQ(host.messages,
            (QStringList{QString::fromUtf8("Глубина реза -5.000 больше уставки -3.000\r\n"
                                           "Скорректируйте уставки или ноль детали W ! "),
                         QString::fromUtf8("Подъем шпинделя 12.346 больше уставки 2.000\r\n"
                                           "Скорректируйте уставки или ноль детали W ! ")}));
  // Each limit is moved out to the program's extreme, and the Z meter is given the same range.
  EXPECT_EQ(cnc::Ust.TableMin.Z, -5.0);
  EXPECT_EQ(cnc::Ust.TableMax.Z, 12.3456);
  EXPECT_EQ(host.meterMax, 12.3456);
  EXPECT_EQ(host.meterMin, -5.0);

  // Inside the (now widened) limits nothing is said.
  TRecordingHost again;
  // The same program against the widened limits of the first load.
  ASSERT_EQ(Load("deep.nc", "G0 Z12.3456\nG1 X5 Z-5 F100\n", again), kLoadOk);
  EXPECT_TRUE(again.messages.isEmpty());
}

TEST_F(LoaderTest, SuccessFillsListingsEstimateCaptionsAndView) {
  TRecordingHost host;
  // CR LF line ends, a last line with no end and a space in the file name.
  ASSERT_EQ(Load("part 1.nc", "G0 X10\r\nG1 Y10 F100\r\n(end)", host), kLoadOk);
  EXPECT_TRUE(host.notices.isEmpty());
  EXPECT_EQ(host.dialogCaption, QString::fromUtf8("Файл part 1.nc"));
  EXPECT_EQ(host.captions, QStringList{QStringLiteral("CNC-Morvik  Ver. 1.L_64 | G-code: part 1.nc")});
  ASSERT_EQ(host.listingCalls, 1);
  // The listings are given the core's ProgramLines itself, not a copy of it.
  EXPECT_EQ(host.listing, &cnc::ProgramLines);
  EXPECT_EQ(cnc::ProgramLines, (std::vector<std::string>{"G0 X10", "G1 Y10 F100", "(end)"}));
  EXPECT_EQ(host.fits, 1);
  // 10 mm at 2000 mm/min plus 10 mm at 100 mm/min: 0.105 min, shown rounded.
  EXPECT_EQ(host.estimate, QStringLiteral("0 min"));
  // TotalMin is 0.105 plus one added minute, while the shown estimate rounds only the 0.105.
  EXPECT_DOUBLE_EQ(cncctl::TotalMin, 1.105);

  // The same corners with room for the tool (a wall of 10 mm) load.
  TRecordingHost roomy;
  // The corners of the refused case, but with walls of 10 mm against a radius of 2, and an arc of
  // radius 10.
  EXPECT_EQ(Load("roomy.nc", "G41 T4 G1 X0 Y0 F600\nX10\nY10\nX0\nG3 X-10 Y0 I0 J-10\n", roomy), kLoadOk);
  EXPECT_TRUE(roomy.notices.isEmpty());
}

// ---- Estimate and box -------------------------------------------------------

TEST(BlockTime, WorkedExamples) {
  // A plain test with no fixture, so it resets the globals and sets the rapid feed itself.
  cnc::ResetCoreGlobals();
  cnc::Ust.MaxFeed.X = 2000.0;
  struct Case {
    const char* what;
    uint8_t motion;
    int32_t f;
    cnc::TPosition delta;
    double minutes;
  };
  // The straight distance between the ends of the quarter arc: sqrt(10² + 10²) ≈ 14.142 mm.
  const double chord = std::sqrt(200.0);  // quarter circle of radius 10
  // Worked: G1 with F 0 moves sqrt(6² + 8²) = 10 mm at 600 mm/min, giving 1/60 min; a block with
  // no motion but a 6-mm delta at F600 takes 0.01 × 1.5 = 0.015.
  const std::vector<Case> cases = {
      {"G0 at the X rapid feed, whatever F", 0, 100, {10, 0, 0}, 0.005},
      {"G1 with F 0 at 600 mm/min", 1, 0, {0, 6, 8}, 10.0 / 600.0},
      {"G1 at its F", 1, 250, {0, 0, -5}, 0.02},
      {"G2 chord at F1000, times 1.5", 2, 1000, {10, 10, 0}, chord / 1000.0 * 1.5},
      {"G3 likewise", 3, 1000, {-10, 10, 0}, chord / 1000.0 * 1.5},
      {"no move with a delta, times 1.5", cnc::kNoMotion, 600, {6, 0, 0}, 0.015},
      {"no distance, no time", cnc::kNoMotion, 0, {0, 0, 0}, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cnc::TGCommand b;
    b.Motion = c.motion;
    b.F = c.f;
    b.Delta = c.delta;
    EXPECT_NEAR(cncctl::BlockTime(b), c.minutes, 1e-12);
  }
  cnc::TGCommand quarter;
  quarter.Motion = 2;
  quarter.F = 1000;
  quarter.Delta = {10, 10, 0};
  // 14.142 / 1000 × 1.5 = 0.021213 min.
  EXPECT_NEAR(cncctl::BlockTime(quarter), 0.0212, 0.00005);
}

TEST_F(LoaderTest, EstimateAddsEveryBlockAndAMinute) {
  // 60 mm of G0 (0.03), 600 mm of G1 at F0 (1.0), a 12-mm arc chord at F120
  // (0.15), then in inches X0 (from X -528 mm) at F10 in/min, read as
  // 254 mm/min (2.079): 3.26 min in all.
  TRecordingHost host;
  ASSERT_EQ(Load("t.nc",
                 "G0 X60\n"
                 "G1 X-540\n"
                 "G2 X-528 I6 F120\n"
                 "G20 G1 X0 F10\n",
                 host),
            kLoadOk);
  const double expected = 0.03 + 1.0 + 0.15 + 528.0 / 254.0;
  // TotalMin is the sum of the blocks plus one added minute.
  EXPECT_NEAR(cncctl::TotalMin, expected + 1.0, 1e-9);
  // The shown estimate rounds the sum of the blocks without the added minute: 3.26 shows as 3, not
  // 4.
  EXPECT_EQ(host.estimate, QStringLiteral("3 min"));  // 3.26 rounded
}

// Whatever a pass before left in the record the displays show (here a
// relative feed move in inches, tool 2 compensated), a load reads the
// program as a fresh one: its leading axis-only line is an absolute rapid.
TEST_F(LoaderTest, EveryLoadStartsFromTheSameInterpreterState) {
  // Starting fresh in absolute millimetres, X600 is a G0 of 600 mm (0.3 min at 2000) and ends at Y
  // 5.
  const std::string program = "X600 Y5\nG1 X0 F300\n";
  TRecordingHost fresh;
  ASSERT_EQ(Load("p.nc", program, fresh), kLoadOk);
  const double freshMin = cncctl::TotalMin;
  const cnc::TProgramBox freshBox = cnc::ProgramBox;
  // Leaves CurrentCmd in inches, relative, G1 with tool 2. If a load inherited this, X600 would be
  // read as an inch distance and Y5 as 127 mm.
  cnc::ParseGcodeLine(cnc::CurrentCmd, "G20 G91 G1 F100 T2 X1");  // as the step-through leaves it
  TRecordingHost again;
  ASSERT_EQ(Load("p.nc", program, again), kLoadOk);
  EXPECT_DOUBLE_EQ(cncctl::TotalMin, freshMin);
  EXPECT_EQ(cnc::ProgramBox.MaxX, freshBox.MaxX);
  EXPECT_EQ(cnc::ProgramBox.MaxY, 5.0);
}

TEST_F(LoaderTest, EstimateRoundsHalfToEven) {
  // At 100 mm/min, 250 mm take exactly 2.5 min and 350 mm exactly 3.5 min, two ties in the
  // rounding.
  cnc::Ust.MaxFeed.X = 100.0;
  for (const auto& [program, cell] : std::vector<std::pair<std::string, const char*>>{
           {"G0 X250\n", "2 min"},   // 2.5 min
           {"G0 X350\n", "4 min"}}) {  // 3.5 min
    TRecordingHost host;
    ASSERT_EQ(Load("r.nc", program, host), kLoadOk);
    EXPECT_EQ(host.estimate, QString::fromUtf8(cell));
  }
}

TEST_F(LoaderTest, BoxSpansEveryTargetAndTheOrigin) {
  TRecordingHost host;
  // The G91 line moves from (20, 9) by (-2, +1) to (18, 10), so MaxY comes only from the relative
  // move.
  ASSERT_EQ(Load("b.nc", "G0 X5 Y7 Z3\nG1 X20 Y9 Z1 F100\nG91 X-2 Y1\nG90 G0 Z8\n", host), kLoadOk);
  const cnc::TProgramBox& b = cnc::ProgramBox;
  EXPECT_EQ(b.MinX, 0.0);  // entirely right of X 0: the origin stays in
  EXPECT_EQ(b.MaxX, 20.0);
  EXPECT_EQ(b.MinY, 0.0);
  EXPECT_EQ(b.MaxY, 10.0);
  EXPECT_EQ(b.MinZ, 0.0);  // entirely above Z 0
  EXPECT_EQ(b.MaxZ, 8.0);

  TRecordingHost below;
  // Everything at or below the origin: the largest values are held at 0.
  ASSERT_EQ(Load("b.nc", "G0 X-5 Y-6 Z-1\nG1 Z-2 F100\n", below), kLoadOk);
  EXPECT_EQ(cnc::ProgramBox.MinX, -5.0);
  EXPECT_EQ(cnc::ProgramBox.MaxX, 0.0);
  EXPECT_EQ(cnc::ProgramBox.MinZ, -2.0);
  EXPECT_EQ(cnc::ProgramBox.MaxZ, 0.0);
}

// ---- Tool question ------------------------------------------------------------

TEST_F(LoaderTest, ToolQuestionProposesFromTheDigitsAndStoresHalfTheAnswer) {
  struct Case {
    int32_t tool;
    double proposal;
  };
  // Proposals as these pairs show: 5 → 5.0, 25 → 2.5, 600 → 6.0, 1023 → 10.23; tool 0 proposes 0.
  for (const Case c : {Case{5, 5.0}, Case{25, 2.5}, Case{600, 6.0}, Case{1023, 10.23}, Case{0, 0.0}}) {
    SCOPED_TRACE(c.tool);
    TRecordingHost host;
    host.answers = {3.0};
    ASSERT_EQ(Load("c.nc", "T" + std::to_string(c.tool) + " G41\nG1 X10 F100\nG1 Y10\n", host), kLoadOk);
    ASSERT_EQ(host.askedTools, std::vector<int32_t>{c.tool});
    EXPECT_DOUBLE_EQ(host.proposals[0], c.proposal);
    // The answer is a diameter of 3 mm, stored as a radius of 1.5.
    EXPECT_EQ(cnc::ToolRadius[static_cast<size_t>(c.tool)], 1.5);
  }
}

TEST_F(LoaderTest, ToolQuestionOnlyUnderCompensationAndOncePerTool) {
  TRecordingHost host;
  // The answers go in the order of the questions: T3 → 4 (radius 2), T8 → 6 (radius 3), T9 → -2
  // (radius -1).
  host.answers = {4.0, 6.0, -2.0};
  ASSERT_EQ(Load("c.nc",
                 "T3 M6\n"
                 "G1 X10 F100\n"      // not compensated: nothing asked
                 "G42 G1 X20\n"       // T3 asked
                 "G1 Y5\n"            // modal G42, same tool: not again
                 "T8 G1 Y7\n"         // T8 asked
                 "G40 T9 G1 X0\n"     // off again: T9 not asked
                 "T9 G41 G1 X1\n"     // T9 asked, answered negative
                 "T3 G1 X2\n",        // T3 known
                 host),
            kLoadOk);
  EXPECT_EQ(host.askedTools, (std::vector<int32_t>{3, 8, 9}));
  EXPECT_EQ(cnc::ToolRadius[3], 2.0);
  EXPECT_EQ(cnc::ToolRadius[8], 3.0);
  EXPECT_EQ(cnc::ToolRadius[9], -1.0);  // a negative diameter is taken as given
}

TEST_F(LoaderTest, ToolAnsweredZeroIsAskedAgainOnTheNextLine) {
  TRecordingHost host;
  host.answers = {0.0, 0.0, 2.0};
  ASSERT_EQ(Load("z.nc", "T0 G41\nG1 X1 F100\nG1 X2\nG1 X3\n", host), kLoadOk);
  EXPECT_EQ(host.askedTools, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(cnc::ToolRadius[0], 1.0);
}

TEST_F(LoaderTest, EveryLoadStartsWithAnEmptyRadiusTable) {
  TRecordingHost first;
  first.answers = {6.0};
  ASSERT_EQ(Load("a.nc", "T6 G41\nG1 X5 F100\n", first), kLoadOk);
  TRecordingHost second;
  ASSERT_EQ(Load("b.nc", "G1 X5 F100\n", second), kLoadOk);
  // The radius of T6 from the first load is cleared even though the second program asks no tool.
  EXPECT_EQ(cnc::ToolRadius[6], 0.0);
  EXPECT_TRUE(second.askedTools.empty());
}

// ---- A refused file changes nothing -------------------------------------------

TEST_F(LoaderTest, RefusedFileLeavesThePreviousProgramRunnableAsItWas) {
  // TableMin of -1, so the good program's Z -2 widens it to -2, as the assertions below check.
  cnc::Ust.TableMin.Z = -1.0;
  TRecordingHost good;
  good.answers = {6.0};
  ASSERT_EQ(Load("good.nc", "T6 G41\nG1 X40 Y30 Z-2 F100\nG1 X0\n", good), kLoadOk);
  // A copy of all the state a load can change, to compare against after each refused file.
  const std::vector<std::string> lines = cnc::ProgramLines;
  const auto radii = cnc::ToolRadius;
  const cnc::TProgramBox box = cnc::ProgramBox;
  const cnc::TUst ust = cnc::Ust;
  const cnc::TGCommand cmd = cnc::CurrentCmd;
  const double total = cncctl::TotalMin;
  ASSERT_EQ(radii[6], 3.0);
  ASSERT_EQ(ust.TableMin.Z, -2.0);

  struct Case {
    const char* what;
    std::string content;
    bool missing;
  };
  // Each bad file changes something before its refusal (inch and relative mode, a deeper Z, a
  // newly asked tool, a larger X), so a load that kept any of it would show here.
  const std::vector<Case> cases = {
      {"bad number after a deeper line and a new tool", "G20 G91\nT2 G42\nG1 X100 Z-30\nG1 X1..\n", false},
      {"tool beyond the table", "G1 X500 Z-9\nT4096 G41 G1 X1\n", false},
      {"corner too small for a newly asked tool", "T6 G42 G1 X5 Y5 F600\nX10\nY4.8\nX0\n", false},
      {"missing file", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRecordingHost bad;
    // A newly asked tool would get radius 0.5, which would differ from the saved table.
    bad.answers = {1.0};
    // The suffix makes a path next to a file that was just written, and that path cannot exist.
    const int32_t r = c.missing ? LoadGcodeFile(Write("x", "") + "-gone", bad.Bind())
                                : Load("bad.nc", c.content, bad);
    EXPECT_NE(r, kLoadOk);
    EXPECT_EQ(bad.notices.size(), 1);
    EXPECT_EQ(cnc::ProgramLines, lines);
    EXPECT_EQ(cnc::ToolRadius, radii);
    EXPECT_EQ(cnc::ProgramBox.MinZ, box.MinZ);
    EXPECT_EQ(cnc::ProgramBox.MaxX, box.MaxX);
    EXPECT_EQ(cnc::Ust, ust);
    EXPECT_EQ(cnc::CurrentCmd, cmd);  // no inch or relative mode left behind
    EXPECT_EQ(cncctl::TotalMin, total);
    EXPECT_EQ(bad.listingCalls, 0);
    EXPECT_TRUE(bad.messages.isEmpty());
    EXPECT_EQ(bad.fits, 0);
  }
}

// ---- Real programs -----------------------------------------------------------

TEST_F(LoaderTest, RealProgramsLoadOrNameTheirLine) {
  // The checked-in corpus, plus a shared corpus when one is present.
  std::vector<fs::path> programs = cnc::testing::ProgramsIn(cnc::testing::CheckedInCorpusDir());
  if (auto shared = cnc::testing::SharedCorpusDir()) {
    for (auto& p : cnc::testing::ProgramsIn(*shared)) programs.push_back(p);
  }
  ASSERT_FALSE(programs.empty());
  int loaded = 0;
  for (const fs::path& p : programs) {
    SCOPED_TRACE(p.string());
    TRecordingHost host;
    const int32_t r = LoadGcodeFile(QString::fromStdString(p.string()), host.Bind());
    if (r == kLoadOk) {
      ++loaded;
      EXPECT_TRUE(host.notices.isEmpty());
      // The listing has exactly as many lines as the file reader finds.
      EXPECT_EQ(host.listing->size(), cnc::testing::ReadLines(p).size());
      EXPECT_LE(cnc::ProgramBox.MinZ, 0.0);
      EXPECT_GE(cnc::ProgramBox.MaxZ, 0.0);
      // At least 1 because of the added minute, even for the shortest program.
      EXPECT_GE(cncctl::TotalMin, 1.0);
    } else {
      // On refusal r is the zero-based bad line, so the notice must name r + 1.
      ASSERT_GE(r, 0);
      ASSERT_EQ(host.notices.size(), 1);
      // The interpreter's own refusal keeps its English words, the others are Russian.
      const QString lineNo = QString::number(r + 1);
      EXPECT_TRUE(host.notices[0].endsWith(QStringLiteral(" : line ") + lineNo) ||
                  host.notices[0].endsWith(QString::fromUtf8(" : строка ") + lineNo))
          << host.notices[0].toStdString();
    }
  }
  // At least one corpus program must load, so the test cannot pass by refusing everything.
  EXPECT_GT(loaded, 0);
}

}  // namespace
