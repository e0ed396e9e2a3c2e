#include "jog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "motion_run_support.h"
#include "portring.h"
#include "pulses.h"
#include "step_stream.h"

namespace cnc {
namespace {

using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;

constexpr double kTickS = 32e-6;

class JogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();
    ASSERT_TRUE(cncctl::testing::ApplyMotionMachine(cncctl::testing::TMotionMachine{}));
    ASSERT_TRUE(USBOpen());
    SendSettings();
    sim_.RecordPortBytes(true);
    Hooks.ProcessMessages = [this] {
      WorkerPass();
      if (onMessages_) onMessages_();
    };
  }

  void Drain() {
    for (int guard = 0; guard < 100000 && !RingIsEmpty(); ++guard) WorkerPass();
    sim_.RunUntilIdle();
  }

  double PeakSpeedMmS(int axis) {
    const testing::TAxisStream s = testing::ReadAxis(sim_.ReplayedBytes(), axis, Ust.OutActive);
    double peak = 0;
    for (double v : testing::WindowSpeedsMmS(s, AxisStepsPerMm[axis], 256, kTickS)) peak = std::max(peak, std::fabs(v));
    return peak;
  }

  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
  std::function<void()> onMessages_;
};

TEST_F(JogTest, SpeedFollowsTheTabAndMouseMode) {
  // One step more or less in a window of 256 ticks at 400 steps/mm.
  const double quantMmS = 1.0 / (400 * 256 * kTickS);
  struct Case {
    const char* name;
    bool workTab, joystickImage, digital;
    int32_t jogSpeedMmS;
    int motion;
    double peakMmS;
  } cases[] = {
      {"Work tab: G1 at 1 mm/s", true, false, false, 7, 1, 1.0},
      {"joystick picture: G1 at 1 mm/s", false, true, true, 7, 1, 1.0},
      {"Digital mode: G1 at the slider's speed", false, false, true, 7, 1, 7.0},
      {"otherwise: G0 at the rapid speed", false, false, false, 7, 0, 30.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hooks.WorkTabActive = [&] { return c.workTab; };
    Hooks.JoystickImageVisible = [&] { return c.joystickImage; };
    Hooks.DigitalModeDown = [&] { return c.digital; };
    Hooks.JogSpeedSetting = [&] { return c.jogSpeedMmS; };
    sim_.RecordPortBytes(false);
    sim_.RecordPortBytes(true);
    const TPositionI before = sim_.Counters();
    StopFlag = true;  // a jog runs even after a stop or during a pause
    HoldFlag = true;
    JogMove(0, 30, 0);
    EXPECT_FALSE(StopFlag);
    EXPECT_FALSE(HoldFlag);
    Drain();
    EXPECT_EQ(JogRecord.Motion, c.motion);
    EXPECT_EQ(sim_.Counters().Y - before.Y, 30 * 400);
    EXPECT_NEAR(PeakSpeedMmS(2), c.peakMmS, quantMmS);
  }
}

TEST_F(JogTest, RefusedJogsMoveNothing) {
  struct Case {
    const char* name;
    bool busy;
    int32_t jogSpeedMmS;
  } cases[] = {
      {"board busy", true, 5},
      {"Digital mode with speed 0", false, 0},
  };
  Hooks.DigitalModeDown = [] { return true; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Hooks.JogSpeedSetting = [&] { return c.jogSpeedMmS; };
    TStatusBlock status;
    status.Bytes[0] = c.busy ? 0x02 : 0x01;
    StatusBlock.Store(status);
    JogMove(5, 0, 0);
    Drain();
    EXPECT_EQ(sim_.Counters(), TPositionI{});
    EXPECT_EQ(sim_.MotionPackets(), 0);
  }
}

// A click handled while the jog waits for ring space used to start a second
// jog inside the first: it re-planned the running record, cleared a pending
// stop and flushed a gap into the middle of the motion.
TEST_F(JogTest, AJogStartedDuringAJogIsRefused) {
  Hooks.WorkTabActive = [] { return true; };
  int nested = 0;
  bool stopKept = false;
  f3g recordDuringClick;
  onMessages_ = [&] {
    if (nested++ == 0) {
      StopFlag = true;  // a stop handled in the same batch of events
      JogMove(-7, 0, 0);
      stopKept = StopFlag;
      recordDuringClick = JogRecord.Delta;
      StopFlag = false;
    }
  };
  JogMove(0, 0, 2);  // 2 s at 1 mm/s: the ring fills and waits
  onMessages_ = nullptr;
  Drain();
  EXPECT_GT(nested, 0);
  EXPECT_TRUE(stopKept);
  EXPECT_EQ(recordDuringClick, (f3g{{0, 0, 2}}));
  EXPECT_EQ(sim_.Counters(), (TPositionI{0, 0, 800}));
}

// Releasing the key outside the Work tab clears the ring and lowers
// StopFlag again inside the jog's wait; the jog used to carry on from the
// fresh ring and make the rest of its move after the release.
TEST_F(JogTest, AKeyJogStopInsideTheWaitEndsTheJog) {
  Hooks.WorkTabActive = [] { return false; };
  Hooks.JoystickImageVisible = [] { return true; };  // 1 mm/s: the ring fills
  for (bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "board" : "demonstration mode");
    if (!connected) USBClose();
    const int64_t packetsBefore = sim_.MotionPackets();
    int calls = 0;
    int64_t packetsAtRelease = -1;
    TPositionI demoAtRelease;
    onMessages_ = [&] {
      if (++calls != 5) return;
      KeyJog(0, kKeyUp);
      packetsAtRelease = sim_.MotionPackets();
      demoAtRelease = PosSteps;
    };
    JogMove(0, 0, 2);
    onMessages_ = nullptr;
    Drain();
    ASSERT_GE(calls, 5);
    EXPECT_FALSE(StopFlag);
    if (connected) {
      EXPECT_GT(packetsAtRelease, packetsBefore);
      EXPECT_EQ(sim_.MotionPackets(), packetsAtRelease);
      EXPECT_LT(sim_.Counters().Z, 800);
    } else {
      EXPECT_EQ(PosSteps, demoAtRelease);
    }
  }
  // The next jog runs whole.
  const TPositionI before = PosSteps;
  JogMove(0.5, 0, 0);
  EXPECT_EQ(PosSteps.X - before.X, 200);
}

TEST_F(JogTest, DemonstrationModeSimulatesTheJog) {
  USBClose();
  Hooks.WorkTabActive = [] { return false; };
  Hooks.JogSpeedSetting = [] { return 3; };
  JogMove(-1.25, 0, 0.5);
  EXPECT_EQ(PosSteps, (TPositionI{-500, 0, 200}));
  EXPECT_FALSE(StatusBlock.Load().Busy());
}

TEST_F(JogTest, KeyJogsAndNudges) {
  Ust.MinStepPeriod = TPositionI{100, 5000, 300};
  Ust.RampTicks = TPositionI{1500, 1600, 90000};
  struct Case {
    const char* name;
    uint8_t factor, key;
    int axis, dir;
    uint16_t period, ramp;
  } cases[] = {
      {"Shift and Left: X back at a quarter", 4, kKeyLeft, 1, -1, 400, 1500},
      {"keypad 8: Y forward", 1, kKeyPad8, 2, 1, 5000, 1600},
      // 16 x 5000 does not fit the 16-bit field: it is clamped, not wrapped.
      {"Ctrl and Up: period clamped", 16, kKeyUp, 2, 1, 65535, 1600},
      {"Page Down: Z down, ramp clamped", 1, kKeyPageDown, 3, -1, 300, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = sim_.AxisMoves().size();
    KeyJog(c.factor, c.key);
    const auto moves = sim_.AxisMoves();
    ASSERT_EQ(moves.size(), before + 1);
    EXPECT_EQ(moves.back().Axis, c.axis);
    EXPECT_EQ(moves.back().Dir, c.dir);
    EXPECT_EQ(moves.back().Steps, kKeyJogSteps);
    EXPECT_EQ(moves.back().Period, c.period);
    EXPECT_EQ(moves.back().Ramp, c.ramp);
    sim_.RunUntilIdle();
  }

  Hooks.WorkTabActive = [] { return true; };
  auto count = [&](uint8_t code) {
    const auto codes = sim_.CommandCodes();
    return std::count(codes.begin(), codes.end(), code);
  };
  KeyJog(0, kKeyLeft);
  KeyJog(1, kKeyPad5);
  EXPECT_EQ(count(kCmdKeyJogStop), 2);
  const size_t axisMoves = sim_.AxisMoves().size();
  KeyJog(1, 65);  // 'A' does nothing
  EXPECT_EQ(sim_.AxisMoves().size(), axisMoves);

  KeyNudge(kKeyRight);
  KeyNudge(kKeyPad3);
  KeyNudge(kKeyClear);
  EXPECT_EQ(count(kCmdNudge), 2);

  // With the end-switch dialog up no key moves anything.
  Hooks.AlarmDialogVisible = [] { return true; };
  const size_t commands = sim_.CommandCodes().size();
  KeyJog(1, kKeyLeft);
  KeyJog(0, kKeyLeft);
  KeyNudge(kKeyLeft);
  EXPECT_EQ(sim_.CommandCodes().size(), commands);
}

}  // namespace
}  // namespace cnc
