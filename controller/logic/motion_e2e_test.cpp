// G-code through the controller's run (the interpreter, the block executor,
// the planner and pulse generation) into the simulated board, checked on
// what the board replays.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "motion_run_support.h"
#include "motion_support.h"
#include "planner.h"
#include "portring.h"
#include "pulses.h"
#include "step_stream.h"

namespace cnc::motion_e2e_test {
namespace {

using testing::TAxisStream;
using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;
using cncctl::testing::TMotionMachine;
using cncctl::testing::TMoveDone;
using cncctl::testing::TProgramRun;

constexpr double kTickS = 32e-6;
// Speeds are measured over 8 ms windows: long against the tick, short
// against a ramp.
constexpr int64_t kWindowTicks = 256;


TPositionI ExpectedSteps(const TPosition& mm) {
  return TPositionI{Round(mm.X * AxisStepsPerMm[1]), Round(mm.Y * AxisStepsPerMm[2]), Round(mm.Z * AxisStepsPerMm[3])};
}

class MotionEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();  // mixed step and direction polarities
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine(machine_));
  }

  void UseMachine(const TMotionMachine& m) {
    machine_ = m;
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine(m));
  }

  void Connect() {
    ASSERT_TRUE(USBOpen());
    SendSettings();
    sim_.RecordPortBytes(true);
    // The worker's pass runs wherever the producer waits, so a run is
    // deterministic and needs no thread.
    Hooks.ProcessMessages = [] { WorkerPass(); };
  }

  void Drain() {
    for (int guard = 0; guard < 100000 && !RingIsEmpty(); ++guard) WorkerPass();
    sim_.RunUntilIdle();
  }

  // Runs a program; every move must end with the steps counted from the
  // port bytes exactly at its target (backlash aside).
  void Run(const std::vector<std::string>& lines, bool checkEveryMove = true) {
    ASSERT_EQ(cncctl::testing::FirstBadLine(lines), -1);
    TProgramRun run;
    int64_t checked = 0;
    run.OnMoveRun = [&](const TMoveDone& done) {
      if (!checkEveryMove) return;
      ++checked;
      ASSERT_TRUE(testing::StepsMatchTarget(CountedSteps, done.EndMm, AxisStepsPerMm)) << "after line " << done.LineNo;
    };
    run.Run(lines);
    ASSERT_EQ(run.RefusedLine, -1);
    if (checkEveryMove) {
      ASSERT_GT(checked, 0);
    }
    Drain();
  }

  TAxisStream Stream(int axis) const { return testing::ReadAxis(sim_.ReplayedBytes(), axis, Ust.OutActive); }

  // No axis faster than its limit and no pulse run into the next.
  void ExpectWithinStepLimits() {
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      const TAxisStream s = Stream(i);
      EXPECT_EQ(s.AdjacentSteps, 0);
      const double quantMmS = 1.0 / (AxisStepsPerMm[i] * kWindowTicks * kTickS);
      for (double v : testing::WindowSpeedsMmS(s, AxisStepsPerMm[i], kWindowTicks, kTickS)) {
        ASSERT_LE(std::fabs(v), AxisSpeedLimit(i) + quantMmS);
      }
    }
  }

  // Per axis, no change of speed between windows beyond the axis's own
  // acceleration (and the step quantisation of two windows).
  void ExpectWithinAxisAccel() {
    for (int i = 1; i <= 3; ++i) {
      SCOPED_TRACE(i);
      const std::vector<double> v = testing::WindowSpeedsMmS(Stream(i), AxisStepsPerMm[i], kWindowTicks, kTickS);
      const double quantMmS = 1.0 / (AxisStepsPerMm[i] * kWindowTicks * kTickS);
      const double allowedMmS = AxisAccel[i] * kWindowTicks * kTickS + 2 * quantMmS;
      for (size_t k = 1; k < v.size(); ++k) ASSERT_LE(std::fabs(v[k] - v[k - 1]), allowedMmS) << "window " << k;
    }
  }

  TMotionMachine machine_;
  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
};

// Straight moves: rapids with Z, collinear feed moves that are joined,
// corners that are not, Z plunges, a slow axis and a fast one.
const std::vector<std::string> kLinesProgram = {
    "G21 G90",
    "G0 X10 Y5 Z3",
    "G1 Z-1 F300",
    "G1 X30 F900",
    "X50",            // collinear: joined at full speed
    "X50.001",        // 0.4 of a step: carried into the next move
    "Y20",            // a right angle: not joined
    "X20 Y35.0007",
    "G0 Z5",
    "G0 X100 Z40",    // Z's rapid is the lower one
    "G1 X103 Y39 F1200",
    "X106 Y43",
    "G0 X0 Y0 Z0",
};

TEST_F(MotionEndToEnd, LinesEndExactlyAtTheirTargetsWithinSpeedAndAcceleration) {
  Connect();
  Run(kLinesProgram);
  EXPECT_EQ(sim_.Counters(), CountedSteps);
  EXPECT_EQ(sim_.Counters(), (TPositionI{0, 0, 0}));
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
  ExpectWithinStepLimits();
  ExpectWithinAxisAccel();
}

// The program's targets at the end of every line are checked by Run; this
// one stops away from the origin, so the final counters say it too.
TEST_F(MotionEndToEnd, FinalCountersAreTheTargetTimesStepsPerMm) {
  Connect();
  Run({"G21 G90 G1 F1500", "X12.3456 Y-7.891 Z-0.4321", "G2 X22.3456 Y2.109 I10 J0", "G0 X1.0006 Y2.0004 Z0.0011"});
  EXPECT_EQ(sim_.Counters(), ExpectedSteps({1.0006, 2.0004, 0.0011}));
}

// Arcs joined tangentially into a closed contour, a helix and full circles:
// the path speed never changes faster than the arc's acceleration allows.
TEST_F(MotionEndToEnd, ArcsFollowTheirRampsAndCloseExactly) {
  Connect();
  const std::vector<std::string> program = {
      "G21 G90 G0 X10 Y0",
      "G1 F1200 X20",
      "G3 X30 Y10 I0 J10",   // tangent to the line: joined
      "G3 X20 Y20 I-10 J0",  // tangent: joined
      "G3 X10 Y10 I0 J-10",
      "G3 X20 Y0 I10 J0",
      "G2 X20 Y0 I0 J5",     // a full circle: reverses the turning sense, not joined
      "G2 X20 Y0 Z-2 I0 J5", // a helix: one turn, 2 mm down
      "G0 Z0",
      "G0 X0",
  };
  Run(program);
  EXPECT_EQ(sim_.Counters(), (TPositionI{0, 0, 0}));
  ExpectWithinStepLimits();
  const TAxisStream x = Stream(1);
  const TAxisStream y = Stream(2);
  const std::vector<double> vx = testing::WindowSpeedsMmS(x, AxisStepsPerMm[1], kWindowTicks, kTickS);
  const std::vector<double> vy = testing::WindowSpeedsMmS(y, AxisStepsPerMm[2], kWindowTicks, kTickS);
  // Path speed: the centripetal part of the acceleration turns the velocity
  // without changing its length, so only the tangential part counts.
  const double quantMmS = 1.0 / (400 * kWindowTicks * kTickS);
  const double amin = std::min(AxisAccel[1], AxisAccel[2]);
  for (size_t k = 1; k < vx.size(); ++k) {
    const double change = std::hypot(vx[k], vy[k]) - std::hypot(vx[k - 1], vy[k - 1]);
    ASSERT_LE(std::fabs(change), amin * kWindowTicks * kTickS + 3 * quantMmS) << "window " << k;
  }
}

TEST_F(MotionEndToEnd, DemonstrationModeCountsTheSameSteps) {
  Connect();
  Run(kLinesProgram);
  const TPositionI connected = sim_.Counters();
  const int64_t ticks = sim_.TicksReplayed();
  USBClose();
  ResetCoreGlobals();
  testing::UseTestMachineSettings();
  UseMachine(machine_);
  int32_t busySeen = 0;
  testing::ResetSleptMs();
  Hooks.ProcessMessages = [&] { busySeen += StatusBlock.Load().Busy() ? 1 : 0; };
  Run(kLinesProgram);
  EXPECT_EQ(PosSteps, connected);
  EXPECT_EQ(CountedSteps, connected);
  EXPECT_GT(busySeen, 0);
  EXPECT_FALSE(StatusBlock.Load().Busy());  // the flush at the end clears it
  // Demonstration mode yields 1 ms per 33 ticks of 32 us: about real time.
  EXPECT_NEAR(static_cast<double>(testing::SleptMs()), ticks / 33.0, ticks / 33.0 * 0.02 + 10);
}

// A reversal takes up the play of its axis while the path goes on. At the
// X turning point of a circle Y keeps its feed, and where Y turns at a
// joined corner X keeps its feed: no axis changes speed beyond its
// acceleration because of a take-up (a burst used to stop them dead for
// 19 ms and restart them at full speed). Every take-up is made: the
// counters end at the program's end plus the play of the side each axis
// ends on (the direction lines start negative for X, positive for Y).
class MotionBacklash : public MotionEndToEnd {
 protected:
  void RunWithPlay(const std::vector<std::string>& program, const std::vector<int>& smoothAxes, size_t xDirChanges,
                   TPositionI expected) {
    TMotionMachine m;
    m.StepsPerMm = {400, 400, 400};
    m.MaxFeedMmMin = {3000, 3000, 600};
    m.AccelMmS2 = {500, 500, 100};
    m.BacklashSteps = {3, 3, 0};
    UseMachine(m);
    Connect();
    Run(program, /*checkEveryMove=*/false);
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
    EXPECT_EQ(sim_.Counters(), expected);
    EXPECT_EQ(CountedSteps, expected);
    EXPECT_EQ(Stream(1).DirChangeTicks.size(), xDirChanges);
    for (int i : smoothAxes) {
      SCOPED_TRACE(i);
      const std::vector<double> v = testing::WindowSpeedsMmS(Stream(i), AxisStepsPerMm[i], kWindowTicks, kTickS);
      const double quantMmS = 1.0 / (AxisStepsPerMm[i] * kWindowTicks * kTickS);
      const double allowedMmS = AxisAccel[i] * kWindowTicks * kTickS + 2 * quantMmS;
      for (size_t k = 1; k < v.size(); ++k) ASSERT_LE(std::fabs(v[k] - v[k - 1]), allowedMmS) << "window " << k;
    }
  }
};

TEST_F(MotionBacklash, XTurnsAtTheExtremesOfACircleWhileYKeepsItsFeed) {
  RunWithPlay({"G21 G90 F1200", "G1 X1", "G0 X0", "G3 X0 Y0 I10 J0"}, {1, 2, 3}, 4, TPositionI{0, -3, 0});
}

// Y's speed jumps at the corner as the join allows; X's must not.
TEST_F(MotionBacklash, YTurnsAtAJoinedCornerWhileXKeepsItsFeed) {
  RunWithPlay({"G21 G90 F1800", "G1 Y-1", "G1 X10 Y0", "G1 X20 Y-1", "G0 X0 Y0"}, {1}, 2, TPositionI{0, 0, 0});
}

// Planning an arc while the previous move is still pending must not touch
// the port: the step replay used to set direction lines and emit backlash
// steps into the ring.
TEST_F(MotionEndToEnd, PlanningAnArcEmitsNothing) {
  TMotionMachine m = machine_;
  m.BacklashSteps = {4, 4, 4};
  UseMachine(m);
  Connect();
  PortIdle();
  const uint8_t port = PortByte;
  const uint16_t slotPos = SlotPos;
  for (int motion : {2, 3}) {
    TArcTrackParam arc;
    InitArcTrackParam(arc);
    arc.Motion = motion;
    arc.Feed = 10;
    arc.Delta = f3g{{0, 0, -1}};
    arc.IJK = f3g{{5, 5, 0}};  // a full helical turn: every axis reverses somewhere
    ASSERT_TRUE(PlanMove(arc));
    ASSERT_TRUE(arc.Planned);
    EXPECT_EQ(SimulateArcSteps(arc), (TPositionI{0, 0, -400}));
  }
  EXPECT_EQ(PortByte, port);
  EXPECT_EQ(SlotPos, slotPos);
  EXPECT_EQ(CountedSteps, TPositionI{});
  EXPECT_TRUE(RingIsEmpty());
}

}  // namespace
}  // namespace cnc::motion_e2e_test
