// Every golden program of the editor, loaded through the controller's loader
// and run on the simulated board: it is accepted, ends where it should, and
// the tool never goes below the program's cut depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "loader.h"
#include "run_test_support.h"
#include "step_stream.h"

namespace cam {
namespace {

using cncctl::testing::TRunFixture;

constexpr double kStepMm = 1.0 / 400.0;  // the test machine

class GoldenRun : public TRunFixture {};

TEST_F(GoldenRun, EveryGoldenProgramRunsToItsEndAndNeverBelowItsDepth) {
  struct Case { const char* file; double cutDepthMm; };
  const Case cases[] = {
      // (elements.nc holds the element writer's lines alone, with no feed:
      // the editor puts element lines into a program only inside passes.)
      {"header.nc", 0.0}, {"toolchange.nc", 0.0},
      {"shapes.nc", -2.5}, {"circle_partial.nc", -1.5},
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
    sim_.RecordPortBytes(false);
    // The next program starts at its own zero where this one ended.
  }
}

}  // namespace
}  // namespace cam
