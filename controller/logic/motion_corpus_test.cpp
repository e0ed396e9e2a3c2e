// Real programs that no one here wrote, run through the controller's run
// (the interpreter, the block executor, the planner and pulse generation)
// into the simulated board: no crash, no hang, no lost step, no axis over
// its limits. A program runs up to its first line that does not interpret
// or whose move is refused (the loader or the run would stop there too).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "loader.h"
#include "motion_run_support.h"
#include "motion_support.h"
#include "planner.h"
#include "portring.h"
#include "step_stream.h"

namespace cnc::motion_corpus_test {
namespace {

namespace fs = std::filesystem;
using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;
using cncctl::testing::TMoveDone;

constexpr double kTickS = 32e-6;
// Keeps the whole corpus within seconds, sanitizers included: lines of a
// program, and machine time by the loader's estimate at the normal feed
// (160 s, about 40 s at the fourfold override of the run).
// CNC_MOTION_CORPUS_FULL=1 runs every program to its end.
constexpr size_t kMaxLines = 3000;
constexpr double kMaxEstimateMin = 160.0 / 60.0;

bool FullRun() { return std::getenv("CNC_MOTION_CORPUS_FULL") != nullptr; }

std::vector<fs::path> CorpusFiles() {
  std::vector<fs::path> dirs = {fs::path(CNC_SOURCE_DIR) / "core" / "testdata" / "corpus"};
  if (const char* env = std::getenv("CNC_GCODE_CORPUS")) dirs.emplace_back(env);
  dirs.push_back(fs::path(CNC_SOURCE_DIR) / ".." / ".." / "shared" / "gcode-corpus");
  dirs.push_back(fs::path(CNC_SOURCE_DIR) / ".." / "shared" / "gcode-corpus");
  std::vector<fs::path> files;
  std::vector<std::string> names;
  for (const fs::path& dir : dirs) {
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) continue;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".ngc" && ext != ".gcode") continue;
      const std::string name = entry.path().filename().string();
      if (std::find(names.begin(), names.end(), name) != names.end()) continue;
      names.push_back(name);
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The loader's estimate of a line's running time, the interpreter's record
// carried from line to line.
double EstimatedMinutes(TInterpreter& interp, const std::string& line) {
  interp.NextLine(line);
  TGCommand& cmd = interp.Record();
  cmd.Delta = PosSub(cmd.Target, cmd.Start);
  return cncctl::BlockTime(cmd);
}

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(MotionCorpus, RealProgramsRunWithoutALostStep) {
  const std::vector<fs::path> files = CorpusFiles();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    TSimulatedBoardScope scope;
    TBoardSimulator& sim = scope.Board();
    testing::UseTestMachineSettings();
    Ust.SpinUpTime = TLimits{0, 0};  // the spindle left to the operator
    // A quick machine, so that the capped machine time covers many lines.
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine({{200, 200, 200}, {6000, 6000, 3000}, {3000, 3000, 1500}, {0, 0, 0}}));
    ASSERT_TRUE(USBOpen());
    SendSettings();
    sim.RecordPortBytes(!FullRun());
    Hooks.ProcessMessages = [] { WorkerPass(); };

    cncctl::testing::TProgramRun run;
    run.FeedOverridePercent = 400;
    int64_t wrongMoves = 0;
    run.OnMoveRun = [&](const TMoveDone& done) {
      const TPositionI expected{Round(done.EndMm.X * 200), Round(done.EndMm.Y * 200), Round(done.EndMm.Z * 200)};
      if (!testing::StepsMatchTarget(CountedSteps, done.EndMm, AxisStepsPerMm) && wrongMoves++ == 0) {
        ADD_FAILURE() << "line " << done.LineNo << " ends at " << CountedSteps.X << "," << CountedSteps.Y << ","
                      << CountedSteps.Z << " instead of " << expected.X << "," << expected.Y << "," << expected.Z;
      }
    };
    std::vector<std::string> lines = ReadLines(file);
    if (const int32_t bad = cncctl::testing::FirstBadLine(lines); bad >= 0) lines.resize(static_cast<size_t>(bad));
    if (!FullRun()) {
      if (lines.size() > kMaxLines) lines.resize(kMaxLines);
      TInterpreter interp(TPosition{});
      double estimateMin = 0.0;
      for (size_t i = 0; i < lines.size(); ++i) {
        estimateMin += EstimatedMinutes(interp, lines[i]);
        if (estimateMin > kMaxEstimateMin) {
          lines.resize(i);
          break;
        }
      }
    }
    run.Run(lines);
    for (int guard = 0; guard < 100000 && !RingIsEmpty(); ++guard) WorkerPass();
    sim.RunUntilIdle();

    EXPECT_EQ(wrongMoves, 0);
    EXPECT_EQ(sim.Counters(), CountedSteps);
    EXPECT_TRUE(sim.ProtocolErrors().empty());
    const std::vector<uint8_t> bytes = sim.ReplayedBytes();
    for (int axis = 1; axis <= 3; ++axis) {
      const testing::TAxisStream s = testing::ReadAxis(bytes, axis, Ust.OutActive);
      EXPECT_EQ(s.AdjacentSteps, 0) << "axis " << axis;
      const double quantMmS = 1.0 / (200 * 256 * kTickS);
      double peak = 0;
      for (double v : testing::WindowSpeedsMmS(s, 200, 256, kTickS)) peak = std::max(peak, std::fabs(v));
      EXPECT_LE(peak, AxisSpeedLimit(axis) + quantMmS) << "axis " << axis;
    }
  }
}

}  // namespace
}  // namespace cnc::motion_corpus_test
