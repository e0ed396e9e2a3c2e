#include "mousejog.h"

#include <gtest/gtest.h>

#include "board.h"
#include "boardsim.h"
#include "motion_run_support.h"
#include "portring.h"

namespace cncctl {
namespace {

using cnc::testing::TBoardSimulator;
using cnc::testing::TSimulatedBoardScope;

TEST(MousePointsTest, MapPixelToTableRoundedToATenth) {
  cnc::ResetCoreGlobals();
  cnc::CurPos = {7.0, 8.0, -1.25};
  struct Case {
    const char* name;
    double scale;
    int32_t panX, panY, height, x, y;
    double wantX, wantY;
  } cases[] = {
      {"scale 2, pan (10, -20), height 500", 2.0, 10, -20, 500, 30, 440, 20.0, 20.0},
      {"half a pixel is half a tenth away", 2.0, 10, -20, 500, 31, 439, 20.5, 20.5},
      {"a third of a millimetre per pixel", 3.0, 0, 0, 300, 10, 290, 3.3, 3.3},
      {"left of and below the table", 2.0, 10, -20, 500, 0, 499, 5.0, -9.5},
      // 0.18 mm per pixel: pixel 543 holds 99.9 (its centre 99.926) and 100.
      {"a whole millimetre drawn on the pixel, not the tenth nearest its centre", 5.434, 0, 0, 500, 543, 310,
       100.0, 35.0},
      {"no whole millimetre on the pixel: the tenth nearest its centre", 5.434, 0, 0, 500, 542, 311, 99.7, 34.8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cnc::PreviewScale = {c.scale, c.scale, 0.0};
    cnc::PanX = c.panX;
    cnc::PanY = c.panY;
    const cnc::TPosition p = MapPoint(c.x, c.y, c.height);
    EXPECT_DOUBLE_EQ(p.X, c.wantX);
    EXPECT_DOUBLE_EQ(p.Y, c.wantY);
    EXPECT_EQ(p.Z, -1.25);
  }
}

TEST(MousePointsTest, ZScaleIsThirtyPixelsPerMillimetreAboutTheMiddle) {
  cnc::ResetCoreGlobals();
  cnc::CurPos = {0.0, 0.0, -2.0};
  struct Case {
    int32_t y, height;
    double wantZ;
  } cases[] = {
      {55, 200, -0.5},   // 45 px above the middle: 1.5 mm up
      {55, 201, -0.5},   // the middle of an odd height is its lower half's end
      {100, 200, -2.0},
      {130, 200, -3.0},
      {99, 200, -2.0},   // 1/30 mm rounds to nothing
      {97, 200, -1.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "y " << c.y << " of " << c.height);
    EXPECT_DOUBLE_EQ(ScaleZTarget(c.y, c.height), c.wantZ);
  }
}

// A pixel of the target pictures is StepsPerMm / 10 whole steps, so the
// path shown may differ from a tenth per pixel where that is no whole step.
TEST(MousePointsTest, TargetPicturesCountTenthsOfAMillimetreInSteps) {
  cnc::ResetCoreGlobals();
  struct Case {
    const char* name;
    cnc::TPosition stepsPerMm;
    int32_t x, y;
    cnc::TPositionI wantSteps;
    cnc::TPosition wantPath;
  } cases[] = {
      {"400 steps/mm: 10 px right is 1 mm", {400, 400, 400}, 110, 60, {400, 0, 0}, {1.0, 0.0, 0.0}},
      {"up is positive Y", {400, 200, 400}, 100, 35, {0, 500, 0}, {0.0, 2.5, 0.0}},
      {"333 steps/mm: 33 steps per pixel", {333, 333, 333}, 90, 63, {-330, -99, 0}, {-1.0, -0.3, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cnc::Ust.StepsPerMm = c.stepsPerMm;
    const cnc::TPositionI steps = TargetStepsXY(c.x, c.y, 200, 121);  // centre (100, 60)
    EXPECT_EQ(steps, c.wantSteps);
    const cnc::TPosition path = TargetPath(steps);
    EXPECT_DOUBLE_EQ(path.X, c.wantPath.X);
    EXPECT_DOUBLE_EQ(path.Y, c.wantPath.Y);
    EXPECT_EQ(path.Z, 0.0);
  }
  cnc::Ust.StepsPerMm = {400, 400, 800};
  EXPECT_EQ(TargetStepsZ(40, 100), (cnc::TPositionI{0, 0, 800}));
  EXPECT_DOUBLE_EQ(TargetPath(TargetStepsZ(40, 100)).Z, 1.0);
  // A mouse held far outside the picture saturates instead of wrapping.
  cnc::Ust.StepsPerMm = {1e9, 1e9, 1e9};
  EXPECT_EQ(TargetStepsXY(2000000, -2000000, 0, 0).X, INT32_MAX);
}

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cnc::ResetCoreGlobals();
    cnc::testing::UseTestMachineSettings();
    ASSERT_TRUE(testing::ApplyMotionMachine({{400, 200, 400}, {1800, 1800, 600}, {200, 200, 100}, {0, 0, 0}}));
    ASSERT_TRUE(cnc::USBOpen());
    cnc::SendSettings();
    cnc::Hooks.JoystickImageVisible = [] { return true; };  // Fine mode: 1 mm/s
    // A jog waits for ring space processing messages: the worker's turn.
    cnc::Hooks.ProcessMessages = [] { cnc::WorkerPass(); };
    JoyRelease();
  }
  void TearDown() override {
    JoyRelease();
    cnc::Hooks = cnc::THostHooks{};
  }
  // The worker's passes until the ring is empty, then the board's own time.
  void Drain() {
    for (int guard = 0; guard < 100000 && !cnc::RingIsEmpty(); ++guard) cnc::WorkerPass();
    sim_.RunUntilIdle();
    cnc::ReadStatus();
  }

  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
};

TEST_F(JoystickTest, OnePixelIsOneStepAndUpIsPositive) {
  JoyPressXY(50, 80);
  EXPECT_FALSE(JoyTick());  // no travel yet
  ASSERT_TRUE(JoyMoveXY(53, -20));
  EXPECT_EQ(JoyOffset, (cnc::TPositionI{3, 100, 0}));
  EXPECT_DOUBLE_EQ(JoyPath().Y, 0.5);
  ASSERT_TRUE(JoyTick());
  Drain();
  EXPECT_EQ(sim_.Counters(), (cnc::TPositionI{3, 100, 0}));
  EXPECT_FALSE(JoyTick());  // caught up
  JoyRelease();

  JoyPressZ(10);
  ASSERT_TRUE(JoyMoveZ(30));
  EXPECT_EQ(JoyOffset, (cnc::TPositionI{0, 0, -20}));
  ASSERT_TRUE(JoyTick());
  Drain();
  EXPECT_EQ(sim_.Counters(), (cnc::TPositionI{3, 100, -20}));
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(JoystickTest, TravelWaitsForTheBoardAndIsDroppedOnRelease) {
  JoyPressXY(0, 0);
  ASSERT_TRUE(JoyMoveXY(40, 0));
  // The board still runs something: the travel waits for the next tick.
  sim_.SetStalled(true);
  cnc::ReadStatus();
  EXPECT_FALSE(JoyTick());
  sim_.SetStalled(false);
  cnc::ReadStatus();
  ASSERT_TRUE(JoyTick());
  Drain();
  EXPECT_EQ(sim_.Counters().X, 40);

  // Travel after the last tick goes with the release; the next press
  // starts from where the mouse is, and moving without a press does nothing.
  ASSERT_TRUE(JoyMoveXY(90, 0));
  JoyRelease();
  EXPECT_FALSE(JoyMoveXY(200, 0));
  JoyPressXY(300, 0);
  EXPECT_FALSE(JoyTick());
  Drain();
  EXPECT_EQ(sim_.Counters().X, 40);
}

TEST_F(JoystickTest, TheMapWaitIsBoundedAndEndsOnStop) {
  struct Case {
    const char* name;
    bool stalled;
    bool stopInside;
    int32_t wantWaitedMs;
  } cases[] = {
      {"idle board: no wait", false, false, 0},
      {"stuck board: the limit", true, false, kMapWaitLimitMs},
      {"STOP pressed while waiting", true, true, kMapWaitSliceMs},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim_.SetStalled(c.stalled);
    cnc::ReadStatus();
    int messages = 0;
    cnc::Hooks.ProcessMessages = [&] {
      ++messages;
      if (c.stopInside) cnc::SendJogStop();
    };
    cnc::StopFlag = false;
    cnc::testing::ResetSleptMs();
    EXPECT_EQ(WaitAfterMapMove(), c.wantWaitedMs);
    EXPECT_EQ(messages * kMapWaitSliceMs, c.wantWaitedMs);
    EXPECT_GE(cnc::testing::SleptMs(), c.wantWaitedMs + kMapSettleMs);
    cnc::StopFlag = false;
    cnc::HoldFlag = false;
  }
  sim_.SetStalled(false);
}

}  // namespace
}  // namespace cncctl
