// Every golden program of the editor, and every program its window tests
// save, loaded through the controller's loader and run on the simulated
// board: it is accepted, ends where it should, the tool never goes below
// the program's cut depth, and below the surface it never moves in X and Y
// faster than the program's cutting feed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "loader.h"
#include "run_test_support.h"
#include "step_stream.h"

namespace cam {
namespace {

using cncctl::testing::TRunFixture;

constexpr double kStepMm = 1.0 / 400.0;  // the test machine
constexpr double kTickS = 32e-6;
// Speeds are taken over windows of 0.1 s: long enough that one step more or
// less (1.5 mm/min) is within the tolerance, short enough to catch a rapid.
constexpr int64_t kWindowTicks = 3125;
// A feed move ramps to its feed and never over it; the tolerance covers
// a window's step quantisation.
constexpr double kFeedToleranceMmMin = 3.0;

class GoldenRun : public TRunFixture {};

TEST_F(GoldenRun, EveryGoldenProgramRunsToItsEndAndNeverBelowItsDepth) {
  // feedMmMin: the fastest feed the program cuts at below the surface (0:
  // nothing to check).
  struct Case { const char* file; double cutDepthMm; double feedMmMin; };
  const Case cases[] = {
      // (elements.nc holds the element writer's lines alone, with no feed:
      // the editor puts element lines into a program only inside passes.)
      {"header.nc", 0.0, 0}, {"toolchange.nc", 0.0, 0},
      {"shapes.nc", -2.5, 300}, {"circle_partial.nc", -1.5, 300},
      // saved by the window's tests through its mouse, keys and menus
      {"window_arcs.nc", -2.0, 300}, {"window_typed.nc", -2.0, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    cncctl::TLoadHost host;
    // The operator confirms the proposed diameter (T / 100 for the editor's T).
    host.AskToolDiameter = [](int32_t) {};
    const QString path = QString(CNC_SOURCE_DIR) + "/contourcam/testdata/" + c.file;
    ASSERT_EQ(cncctl::LoadGcodeFile(path, host), cncctl::kLoadOk);
    const std::vector<std::string> lines = cnc::ProgramLines;

    sim_.RecordPortBytes(true);
    const size_t firstByte = sim_.ReplayedBytes().size();
    // Each program starts at its own zero: the operator sets the machine's
    // position there first.
    ASSERT_TRUE(cnc::SendSetPosition({}));
    Drain();
    const cnc::TPositionI before = sim_.Counters();
    cncctl::StopLine = 0;
    int32_t refused = -1;
    cncctl::TRunView view;
    view.Lines = &lines;
    view.MoveRefused = [&refused](int32_t line) { refused = line; };
    cncctl::RunProgram(view);
    Drain();
    EXPECT_EQ(refused, -1);
    EXPECT_EQ(cncctl::StopLine, -1);
    EXPECT_TRUE(sim_.ProtocolErrors().empty());

    // Every program ends with the trailer's rapid home at the rapid lift.
    const cnc::TPositionI moved{sim_.Counters().X - before.X, sim_.Counters().Y - before.Y,
                                sim_.Counters().Z - before.Z};
    EXPECT_EQ(moved, StepsAt(cnc::MakePos(0, 0, 15)));

    std::vector<uint8_t> bytes = sim_.ReplayedBytes();
    bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(firstByte));
    const auto z = cnc::testing::ReadAxis(bytes, 3, cnc::Ust.OutActive, cnc::PortByte);
    int32_t lowest = 0;
    for (int32_t p : z.Position) lowest = std::min(lowest, p);
    EXPECT_GE(lowest * kStepMm, c.cutDepthMm - kStepMm);
    if (c.cutDepthMm < 0) {
      EXPECT_LE(lowest * kStepMm, c.cutDepthMm + kStepMm);
    }
    if (c.feedMmMin > 0) {
      const auto x = cnc::testing::ReadAxis(bytes, 1, cnc::Ust.OutActive, cnc::PortByte);
      const auto y = cnc::testing::ReadAxis(bytes, 2, cnc::Ust.OutActive, cnc::PortByte);
      double fastest = 0;
      for (size_t t = kWindowTicks; t < z.Position.size(); t += kWindowTicks) {
        const size_t t0 = t - kWindowTicks;
        if (z.Position[t0] >= 0 || z.Position[t] >= 0) continue;  // not below the surface all along
        const double dx = (x.Position[t] - x.Position[t0]) * kStepMm;
        const double dy = (y.Position[t] - y.Position[t0]) * kStepMm;
        fastest = std::max(fastest, std::hypot(dx, dy) / (kWindowTicks * kTickS) * 60.0);
      }
      EXPECT_LE(fastest, c.feedMmMin + kFeedToleranceMmMin);
      EXPECT_GT(fastest, 0.0);  // it did cut
    }
    sim_.RecordPortBytes(false);
    // The next program starts at its own zero where this one ended.
  }
}

}  // namespace
}  // namespace cam
