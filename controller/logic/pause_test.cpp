// Pause, resume and postpone against the simulated board: the command
// blocks in their order, the counters, and a postponed job continued after
// a restart.
#include "pause.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>

#include "commandlog.h"
#include "run_test_support.h"
#include "session.h"
#include "step_stream.h"

namespace cncctl {
namespace {

using testing::Log;

// Logs every command block that is not a motion packet: "0B z=-800",
// "03 tick=... ramp=...", "0E", "12".
class TBlockLog final : public cnc::testing::TCommandRecorder {
 public:
  explicit TBlockLog(cnc::testing::TBoardSimulator& sim) : TCommandRecorder(sim) {
    OnArrival = [](const TArrival& a) {
      const cnc::testing::TBoardCommand& c = a.Command;
      const std::string code = cnc::testing::HexText(&c.Code, 1);
      switch (c.Code) {
        case cnc::kCmdAxisMove:
          Log(code + " z" + (c.ZUp ? "+" : "-") + std::to_string(c.Steps));
          break;
        case cnc::kCmdContinue:
          Log(code + " tick=" + std::to_string(c.Tick) + " ramp=" + std::to_string(c.Ramp));
          break;
        case cnc::kCmdMCode:
          Log(code + " m=" + std::to_string(c.MCode));
          break;
        case cnc::kCmdMotion:
        case cnc::kCmdSettings:
          break;
        default:
          Log(code);
      }
    };
  }
};

class PauseTest : public testing::TRunFixture {
 protected:
  void SetUp() override {
    TRunFixture::SetUp();
    cnc::SetUsbApi(&blocks_);
    panelShown_ = false;
    cnc::Hooks.ZCorrectionPanelVisible = [this] { return panelShown_; };
    LiftCount = 0;
  }
  void TearDown() override {
    cnc::Hooks.ZCorrectionPanelVisible = cnc::THook<bool()>();
    LiftCount = 0;
    TRunFixture::TearDown();
  }

  TPauseView View() {
    TPauseView v;
    v.ShowPausePanel = [this] { panelShown_ = true; };
    v.HidePausePanel = [this] { panelShown_ = false; };
    v.ShowStopPanel = [this] { panelShown_ = false; };
    v.ReadPosition = [this] { cnc::CurPos = cnc::StepsToPos(sim_.Counters(), cnc::Ust.StepsPerMm); };
    v.TakeIdlePosition = [this] {
      sim_.RunUntilIdle();
      const cnc::TPositionI c = sim_.Counters();
      Log("row11 " + std::to_string(c.X) + "," + std::to_string(c.Y) + "," + std::to_string(c.Z));
    };
    return v;
  }

  // The operator's lifts on the pause panel, one millimetre each.
  void Lift(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      SendWholeZMove(cnc::Round(cnc::Ust.StepsPerMm.Z), cnc::Ust.MinStepPeriod.Z, cnc::Ust.RampTicks.Z);
      ++LiftCount;
    }
  }

  std::vector<std::string> Commands() const {
    std::vector<std::string> out;
    for (const std::string& e : events_)
      if (e.size() >= 2 && e.rfind("sleep", 0) != 0 && e.rfind("window", 0) != 0) out.push_back(e);
    return out;
  }

  TBlockLog blocks_{sim_};
  bool panelShown_ = false;
};

TEST_F(PauseTest, ResumeLowersTheWholeLiftThenContinues) {
  ASSERT_EQ(cnc::Ust.StepsPerMm.Z, 400);
  for (const int32_t lifts : {2, 26, 30}) {
    SCOPED_TRACE(lifts);
    const int32_t z0 = sim_.Counters().Z;
    PauseRun(View());
    ASSERT_TRUE(panelShown_);
    Lift(lifts);
    sim_.RunUntilIdle();
    EXPECT_EQ(sim_.Counters().Z, z0 + lifts * 400);
    events_.clear();
    ASSERT_TRUE(ResumeRun(View()));
    sim_.RunUntilIdle();
    EXPECT_EQ(sim_.Counters().Z, z0);
    EXPECT_EQ(LiftCount, 0);
    EXPECT_FALSE(panelShown_);
    EXPECT_FALSE(cnc::HoldFlag);
    const std::vector<std::string> got = Commands();
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().substr(0, 2), "03");
    if (lifts == 2) {
      EXPECT_EQ(got, (std::vector<std::string>{"0B z-800", got.back()}));
    }
  }
}

TEST_F(PauseTest, ResumeDoesNothingWhileTheBoardIsBusy) {
  PauseRun(View());
  Lift(0);
  LiftCount = 1;
  cnc::SendAxisMove(3, 4000, 8 * cnc::Ust.MinStepPeriod.Z, cnc::Ust.RampTicks.Z);
  cnc::ReadStatus();
  ASSERT_TRUE(cnc::StatusBlock.Load().Busy());
  events_.clear();
  EXPECT_FALSE(ResumeRun(View()));
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(LiftCount, 1);
  sim_.RunUntilIdle();
  cnc::ReadStatus();
  EXPECT_TRUE(ResumeRun(View()));
  EXPECT_EQ(LiftCount, 0);
}

TEST_F(PauseTest, ResumeInsideItsOwnDescentIsRefused) {
  PauseRun(View());
  Lift(2);
  int nested = 0;
  cnc::Hooks.ProcessMessages = [&] {
    cnc::WorkerPass();
    if (nested == 0) nested = ResumeRun(View()) ? 2 : 1;
  };
  EXPECT_TRUE(ResumeRun(View()));
  EXPECT_EQ(nested, 1);
}

TEST_F(PauseTest, PostponeInAResumedRunStopsEverythingInOrder) {
  // A resumed run whose stop line lies past every M code: the spindle and
  // coolant still go off.
  cnc::ProgramBox.MaxZ = 5;
  cnc::SendSetPosition({4000, 8000, 0});
  StopLine = 40;
  PauseRun(View());
  events_.clear();
  EXPECT_TRUE(PostponeRun(View()));
  EXPECT_TRUE(cnc::StopFlag);
  std::vector<std::string> want = {"0B z+2000", "0E"};
  std::vector<std::string> got = Commands();
  // The spindle and coolant codes, or the operator's reminders.
  std::erase_if(got, [](const std::string& e) { return e.rfind("05", 0) == 0; });
  const std::string cont = "03 tick=" + std::to_string(cnc::TickWord) +
                           " ramp=" + std::to_string(cnc::Ust.RampTicks.Z & 0xFFFF);
  want.insert(want.end(), {"row11 4000,8000,2000", "12", "0E", cont});
  EXPECT_EQ(got, want);
  // The board's spindle and coolant off (a resumed run's high stop line
  // does not skip them).
  auto mcodes = EventsStartingWith("05");
  std::sort(mcodes.begin(), mcodes.end());
  EXPECT_EQ(mcodes, (std::vector<std::string>{"05 m=5", "05 m=9"}));
}

TEST_F(PauseTest, PostponeMakesNoLiftOfTenStepsOrLess) {
  cnc::ProgramBox.MaxZ = 0.01;  // 4 steps above
  PauseRun(View());
  events_.clear();
  EXPECT_TRUE(PostponeRun(View()));
  EXPECT_TRUE(EventsStartingWith("0B").empty());
}

TEST_F(PauseTest, PostponeInsidePostponeIsRefused) {
  int nested = 0;
  cnc::Hooks.ProcessMessages = [&] {
    cnc::WorkerPass();
    if (nested == 0) nested = PostponeRun(View()) ? 2 : 1;
  };
  PauseRun(View());
  EXPECT_TRUE(PostponeRun(View()));
  EXPECT_EQ(nested, 1);
}

// A job postponed in its middle, the session kept through the file's grid,
// then continued: the machine ends where an uninterrupted run ends.
TEST_F(PauseTest, APostponedJobContinuedEndsWhereAWholeRunEnds) {
  const std::vector<std::string> program = {"G21 G90 F1200", "G0 Z2",    "G1 Z-1",   "X10",    "Y10",
                                            "X20 Y15",       "X30",      "Y0",       "X0 Y0",  "G0 Z2"};
  cnc::ProgramBox = {};
  cnc::ProgramBox.MaxZ = 2;
  TRunView rv;
  rv.Lines = &program;
  RunProgram(rv);
  Drain();
  const cnc::TPositionI whole = sim_.Counters();
  ASSERT_EQ(StopLine, -1);

  // Back to the start, and this time postponed at the fifth block.
  cnc::SendSetPosition({0, 0, 0});
  cnc::CurPos = {};
  StopLine = 0;
  int shown = 0;
  TPauseView pv = View();
  pv.Lines = &program;
  rv.ShowBlock = [&](const cnc::TGCommand&) {
    if (++shown == 5) {
      PauseRun(pv);
      PostponeRun(pv);
    }
  };
  RunProgram(rv);
  Drain();
  ASSERT_GT(StopLine, 0);
  cnc::TGridTable grid = NewSessionGrid();
  FillSessionGrid(grid, TSessionSave{StopLine, StopPoint, StartPoint, std::nullopt, false, 100});
  cnc::TGridTable file = NewSessionGrid();
  ASSERT_TRUE(SessionGridFromXml(SessionGridToXml(grid), file));

  // The restart: the board was reset, the run state comes from the file.
  const int32_t stopLine = std::stoi(GetStateStopLine(file));
  const TSessionRead read = ReadSessionGrid(file);
  RunState.Reset();
  PauseState.Reset();
  ClearMessages();
  StopLine = stopLine;
  StopPoint = *read.StopPoint;
  StartPoint = *read.StartPoint;
  cnc::StopFlag = false;
  cnc::HoldFlag = false;
  sim_.RunUntilIdle();
  cnc::SendContinue();
  rv.ShowBlock = cnc::THook<void(const cnc::TGCommand&)>();
  int32_t firstLine = -1;
  rv.SelectLine = [&](int32_t line, bool) {
    if (firstLine < 0) firstLine = line;
  };
  pv.StartRun = [&] { RunProgram(rv); };
  events_.clear();
  const cnc::TPositionI at = sim_.Counters();
  sim_.RecordPortBytes(true);
  const std::size_t firstByte = sim_.ReplayedBytes().size();
  ResumeFromStop(pv);
  Drain();
  EXPECT_EQ(sim_.Counters(), whole);
  EXPECT_EQ(StopLine, -1);
  EXPECT_GE(firstLine, stopLine);

  // Up, over, down, then the program from the stop line's move on: every
  // step the board was sent is one of these, none of the lines before.
  const cnc::TPositionI stop = StepsAt(*read.StopPoint);
  const int32_t top = cnc::Round(cnc::ProgramBox.MaxZ * 400);
  std::array<int64_t, 3> want = {std::abs(stop.X - at.X), std::abs(stop.Y - at.Y),
                                 std::abs(top - at.Z) + std::abs(top - stop.Z)};
  // The targets (mm) of the program's lines: each line's move ends there.
  const cnc::TPosition targets[] = {{0, 0, 0},  {0, 0, 2},   {0, 0, -1},  {10, 0, -1}, {10, 10, -1},
                                    {20, 15, -1}, {30, 15, -1}, {30, 0, -1}, {0, 0, -1},  {0, 0, 2}};
  ASSERT_EQ(std::size(targets), program.size());
  for (std::size_t i = static_cast<std::size_t>(stopLine); i < program.size(); ++i) {
    const cnc::TPositionI a = StepsAt(targets[i - 1]), b = StepsAt(targets[i]);
    want[0] += std::abs(b.X - a.X);
    want[1] += std::abs(b.Y - a.Y);
    want[2] += std::abs(b.Z - a.Z);
  }
  const std::vector<uint8_t> all = sim_.ReplayedBytes();
  const std::vector<uint8_t> sent(all.begin() + static_cast<std::ptrdiff_t>(firstByte), all.end());
  for (int axis = 1; axis <= 3; ++axis) {
    SCOPED_TRACE(axis);
    const cnc::testing::TAxisStream steps = cnc::testing::ReadAxis(sent, axis, cnc::Ust.OutActive);
    EXPECT_EQ(static_cast<int64_t>(steps.StepTicks.size()), want[static_cast<std::size_t>(axis - 1)]);
  }
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(PauseTest, ResumeFromStopBeyondTheListingMovesNothing) {
  const std::vector<std::string> program = {"G1 X10 F100"};
  TPauseView pv = View();
  pv.Lines = &program;
  bool ran = false;
  pv.StartRun = [&] { ran = true; };
  StopLine = 5;
  const cnc::TPositionI before = sim_.Counters();
  ResumeFromStop(pv);
  EXPECT_FALSE(ran);
  EXPECT_EQ(sim_.Counters(), before);
}

}  // namespace
}  // namespace cncctl
