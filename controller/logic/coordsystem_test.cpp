// Lines whose axis words name a point of a coordinate system (G10, G52, G53,
// G92), not a move in the work's coordinates: the loader refuses them with
// their line, and a run that meets one ends there as at a refused move,
// nothing of the line cut. Every other unknown G code stays accepted, and
// G28, G30 and G43 lines move to their axis words as before. One table of
// lines, through the real loader and the real run on the simulated board.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "board.h"
#include "cncglobals.h"
#include "corpus_files.h"
#include "ctltexts.h"
#include "loader.h"
#include "portring.h"
#include "qnumtext.h"
#include "run.h"
#include "run_test_support.h"

namespace cncctl::coordsystem_test {
namespace {

namespace fs = std::filesystem;
using cncctl::testing::TRunFixture;

// The tool stands away from the work's zero on every axis before the line,
// so a line cut as a move to X0, Z0 or Z-10 shows in the counters.
const std::vector<std::string> kBefore = {"G21 G90 F600", "G1 X5 Y5 Z-1"};
constexpr int32_t kLineIndex = 2;  // the line under test, 0-based
const cnc::TPosition kBeforeEnd{5, 5, -1};
const std::string kAfter = "G1 X7";

struct TCase {
  const char* line;
  int32_t refusedCode;  // 10, 52, 53 or 92 when refused; 0 accepted
  cnc::TPosition end;   // where an accepted program ends (after kAfter)
};

const TCase kCases[] = {
    // Each of the four with axis words, alone and beside a motion code.
    {"G10 L20 P1 X0", 10, {}},
    {"G0 G10 L2 P1 X0 Y0", 10, {}},
    {"G52 X10", 52, {}},
    {"G1 G52 X10 Y10", 52, {}},
    {"G53 Z0", 53, {}},
    {"G53 G0 Z0", 53, {}},
    {"G0 G53 Z-10.0", 53, {}},
    {"G0 G53 Z-10.0 M5", 53, {}},
    {"G0 G53 X10.0 Y-10.0", 53, {}},
    {"G92 X0 Y0 Z0", 92, {}},
    {"G0 G92 X0", 92, {}},
    {"X0 G92", 92, {}},  // the code after the axis word
    {"G92 I1", 92, {}},  // a centre word is an axis word too
    // Without axis words: nothing to move, nothing to refuse.
    {"G10 L20 P1", 0, {7, 5, -1}},
    {"G0 G10 L2 P1", 0, {7, 5, -1}},
    {"G52", 0, {7, 5, -1}},
    {"G1 G52", 0, {7, 5, -1}},
    {"G53", 0, {7, 5, -1}},
    {"G53 G0", 0, {7, 5, -1}},
    {"G92", 0, {7, 5, -1}},
    {"G0 G92", 0, {7, 5, -1}},
    {"G92.1", 0, {7, 5, -1}},
    // Other unknown codes stay accepted and ignored; the axis words of
    // G28, G30 and G43 are a move as they always were.
    {"G54", 0, {7, 5, -1}},
    {"G59 G49 G64", 0, {7, 5, -1}},
    {"G43 H1 Z10", 0, {7, 5, 10}},
    {"G28 X0 Y0", 0, {7, 0, -1}},
    {"G30 Z2", 0, {7, 5, 2}},
};

std::vector<std::string> Program(const TCase& c) {
  std::vector<std::string> lines = kBefore;
  lines.push_back(c.line);
  lines.push_back(kAfter);
  return lines;
}

QString RefusalText(int32_t code, int32_t lineIndex) {
  return QString::fromUtf8(texts::kCoordSystemAxisWords)
      .arg(qtc::FormatIntQ(code), qtc::FormatIntQ(int64_t{lineIndex} + 1));
}

class CoordSystemTest : public TRunFixture {
 protected:
  void SetUp() override {
    TRunFixture::SetUp();
    cnc::Ust.TableMin.Z = -50.0;
    cnc::Ust.TableMax.Z = 50.0;
    dir_ = fs::temp_directory_path() / ("coordsystem_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    TRunFixture::TearDown();
  }

  int32_t Load(const std::vector<std::string>& lines, QStringList& notices) {
    const fs::path p = dir_ / "p.nc";
    {
      std::ofstream out(p, std::ios::binary);
      for (const std::string& l : lines) out << l << "\r\n";
    }
    TLoadHost host;
    host.ShowNotice = [&](const QString& t) { notices << t; };
    return LoadGcodeFile(QString::fromStdString(p.string()), host);
  }

  // Runs the lines from the work's zero; the line whose block the run
  // refused, or -1.
  int32_t Run(const std::vector<std::string>& lines) {
    ZeroPosition();
    StopLine = 0;
    int32_t refused = -1;
    int ended = 0;
    TRunView v;
    v.Lines = &lines;
    v.MoveRefused = [&](int32_t line) { refused = line; };
    v.EndRun = [&] { ++ended; };
    RunProgram(v);
    Drain();
    EXPECT_EQ(ended, 1);  // the window is given back either way
    return refused;
  }

  void ZeroPosition() {
    cnc::RingClear();
    cnc::StopFlag = false;
    ASSERT_TRUE(cnc::SendSetPosition({}));
    Drain();
    cnc::CountedSteps = {};
  }

  fs::path dir_;
};

TEST_F(CoordSystemTest, TheLoaderRefusesTheirAxisWordsWithTheLineAndAcceptsTheRest) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.line);
    QStringList notices;
    const int32_t loaded = Load(Program(c), notices);
    if (c.refusedCode != 0) {
      EXPECT_EQ(loaded, kLineIndex);
      EXPECT_EQ(notices, QStringList{RefusalText(c.refusedCode, kLineIndex)});
    } else {
      EXPECT_EQ(loaded, kLoadOk);
      EXPECT_TRUE(notices.isEmpty()) << notices.join("|").toStdString();
    }
  }
}

// The run does not trust that the loader saw the lines it runs: a refused
// line ends the run where the machine stands, spindle and coolant off,
// nothing of it or after it cut.
TEST_F(CoordSystemTest, ARunEndsAtTheirAxisWordsAsAtARefusedMove) {
  for (const TCase& c : kCases) {
    SCOPED_TRACE(c.line);
    const int32_t refused = Run(Program(c));
    if (c.refusedCode != 0) {
      EXPECT_EQ(refused, kLineIndex);
      EXPECT_EQ(sim_.Counters(), StepsAt(kBeforeEnd));
      EXPECT_NE(StopLine, -1);
    } else {
      EXPECT_EQ(refused, -1);
      EXPECT_EQ(sim_.Counters(), StepsAt(c.end));
      EXPECT_EQ(StopLine, -1);
    }
    EXPECT_EQ(sim_.Counters(), cnc::CountedSteps);
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
  }
}

// Real programs with "retract quill" lines: refused at the first of them,
// by the loader and by a run of their first lines. (mmount's G53 lines
// come after a line the interpreter cannot read, which refuses it first.)
TEST_F(CoordSystemTest, RealProgramsAreRefusedAtTheirFirstSuchLine) {
  struct TProgram {
    const char* name;
    int32_t line;  // 0-based
    int32_t code;
  } programs[] = {
      {"lcnc-tp-Cereal.ngc", 16, 53},     // G0 G53 Z-10.0
      {"lcnc-tp-130207LZW.ngc", 2, 53},   // G53 G0 Z0 W0
  };
  std::vector<fs::path> dirs = {cnc::testing::CheckedInCorpusDir()};
  if (auto shared = cnc::testing::SharedCorpusDir()) dirs.push_back(*shared);
  int found = 0;
  for (const TProgram& p : programs) {
    SCOPED_TRACE(p.name);
    fs::path file;
    for (const fs::path& d : dirs) {
      if (fs::exists(d / p.name)) file = d / p.name;
    }
    if (file.empty()) continue;  // only in the full collection
    ++found;
    std::vector<std::string> lines = cnc::testing::ReadLines(file);
    QStringList notices;
    TLoadHost host;
    host.ShowNotice = [&](const QString& t) { notices << t; };
    EXPECT_EQ(LoadGcodeFile(QString::fromStdString(file.string()), host), p.line);
    EXPECT_EQ(notices, QStringList{RefusalText(p.code, p.line)});
    lines.resize(static_cast<size_t>(p.line) + 2);
    EXPECT_EQ(Run(lines), p.line);
  }
  EXPECT_GT(found, 0);
}

}  // namespace
}  // namespace cncctl::coordsystem_test
