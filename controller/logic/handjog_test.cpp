// Jogging by hand against the simulated board: which key becomes which
// code, where a key goes in each state of the window, the key jog that is
// stopped when its release cannot come, the arrow step's sliders, and the
// pause panel's corrections and lifts down to the steps the board makes.
#include "handjog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jog.h"
#include "pause.h"
#include "run_test_support.h"

namespace cncctl {
namespace {

TEST(HandJogKeys, QtKeysBecomeTheCoresKeyCodes) {
  const Qt::KeyboardModifiers pad = Qt::KeypadModifier;
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int32_t code;
  } cases[] = {
      {Qt::Key_Left, {}, 37},
      {Qt::Key_Up, {}, 38},
      {Qt::Key_Right, Qt::ShiftModifier, 39},
      {Qt::Key_Down, Qt::ControlModifier, 40},
      {Qt::Key_PageUp, {}, 33},
      {Qt::Key_PageDown, {}, 34},
      {Qt::Key_Clear, {}, 12},
      {Qt::Key_Clear, pad, 12},  // keypad 5 without Num Lock
      {Qt::Key_Left, pad, 37},   // keypad 4 without Num Lock
      {Qt::Key_0, pad, 96},
      {Qt::Key_2, pad, 98},
      {Qt::Key_5, pad, 101},
      {Qt::Key_9, pad, 105},
      {Qt::Key_9, {}, 57},  // the digit row is not the keypad
      {Qt::Key_A, {}, 65},
      {Qt::Key_F5, {}, 116},
      {Qt::Key_Shift, Qt::ShiftModifier, 16},
      // Characters whose Qt codes are the byte values of jog keys.
      {Qt::Key_Percent, Qt::ShiftModifier, kNoVirtualKey},    // 0x25, Left
      {Qt::Key_Ampersand, Qt::ShiftModifier, kNoVirtualKey},  // 0x26, Up
      {Qt::Key_ParenLeft, Qt::ShiftModifier, kNoVirtualKey},  // 0x28, Down
      {Qt::Key_Exclam, Qt::ShiftModifier, kNoVirtualKey},     // 0x21, Page Up
      {Qt::Key_Apostrophe, {}, 222},
      {Qt::Key_VolumeUp, {}, kNoVirtualKey},
      {0x0444, {}, kNoVirtualKey},  // a Cyrillic letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(VirtualKeyOf(c.key, c.mods), c.code);
  }
  EXPECT_GT(kNoVirtualKey, 0xFF);
}

TEST(HandJogKeys, ShiftWinsOverCtrl) {
  EXPECT_EQ(SlowdownFactor({}), 1);
  EXPECT_EQ(SlowdownFactor(Qt::ShiftModifier), 4);
  EXPECT_EQ(SlowdownFactor(Qt::ControlModifier), 16);
  EXPECT_EQ(SlowdownFactor(Qt::ShiftModifier | Qt::ControlModifier), 4);
  EXPECT_EQ(SlowdownFactor(Qt::KeypadModifier | Qt::AltModifier), 1);
}

TEST(HandJogStep, SlidersAndAcceptedSteps) {
  EXPECT_EQ(StepOfSliders(3, 25), 3.25);
  EXPECT_EQ(StepOfSliders(1, 0), 1.0);
  struct Case {
    double step;
    int whole, hundredths;
  } cases[] = {
      {0.5, 0, 50},
      {3.25, 3, 25},
      {0.29, 0, 29},  // 0.28999... in binary
      {2.07, 2, 7},
      {1.999, 1, 99},
      {250, 100, 100},
      {100.5, 100, 50},
      {1e300, 100, 100},
      {std::numeric_limits<double>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const int whole = WholeMmOfStep(c.step);
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(HundredthsOfStep(c.step, whole), c.hundredths);
  }
}

// The window's state as each case sets it, and what the routing did.
class HandJogRouting : public testing::TRunFixture {
 protected:
  void SetUp() override {
    TRunFixture::SetUp();
    cnc::Hooks.WorkTabActive = [this] { return work_; };
    cnc::Hooks.ZCorrectionPanelVisible = [this] { return paused_; };
    view_.WorkTabActive = [this] { return work_; };
    view_.JoyTabActive = [this] { return joy_; };
    view_.DigitalModeDown = [this] { return digital_; };
    view_.PausePanelShown = [this] { return paused_; };
    view_.PauseButtonShown = [this] { return running_; };
    view_.Pause = [this] {
      ++pauses_;
      running_ = false;
      paused_ = true;
    };
    view_.JogRefused = [this] { ++refusals_; };
    sent_ = sim_.Commands().size();
    LiftCount = 0;
  }

  void TearDown() override {
    // The memory of a key jog outlives a test: leave none behind.
    StopRunningKeyJog();
    LiftCount = 0;
    cnc::Hooks = cnc::THostHooks{};
    TRunFixture::TearDown();
  }

  void State(bool work, bool joy, bool digital, bool running, bool paused) {
    work_ = work;
    joy_ = joy;
    digital_ = digital;
    running_ = running;
    paused_ = paused;
  }

  // Blocks sent since the last look, as "0B x-30000 p400 r25", "06 x+",
  // "0C".
  std::vector<std::string> NewBlocks() {
    const auto all = sim_.Commands();
    std::vector<std::string> out;
    for (size_t i = sent_; i < all.size(); ++i) {
      const cnc::TFromHost& b = all[i].Block;
      const auto u16 = [&](int at) { return b[at] | (b[at + 1] << 8); };
      char code[4];
      std::snprintf(code, sizeof code, "%02X", b[0]);
      std::string s = code;
      if (b[0] == cnc::kCmdAxisMove || b[0] == cnc::kCmdNudge) {
        const uint8_t port = b[b[0] == cnc::kCmdAxisMove ? 7 : 2];
        const uint8_t active = cnc::Ust.OutActive;
        int axis = 0;
        for (int a = 1; a <= 3; ++a) {
          if (((port ^ cnc::Ust.OutIdle) >> (a - 1)) & 1u) axis = a;
        }
        const bool plus = ((port >> (axis + 2)) & 1u) == ((active >> (axis + 2)) & 1u);
        s += std::string(" ") + "xyz"[axis - 1] + (plus ? "+" : "-");
        if (b[0] == cnc::kCmdAxisMove)
          s += std::to_string(u16(8)) + " p" + std::to_string(u16(2)) + " r" + std::to_string(u16(4));
      }
      out.push_back(s);
    }
    sent_ = all.size();
    return out;
  }

  std::string KeyJogBlock(const char* axisSign, int axis, int factor) const {
    const int32_t period = (axis == 1   ? cnc::Ust.MinStepPeriod.X
                            : axis == 2 ? cnc::Ust.MinStepPeriod.Y
                                        : cnc::Ust.MinStepPeriod.Z) *
                           factor;
    const int32_t ramp = axis == 1 ? cnc::Ust.RampTicks.X : axis == 2 ? cnc::Ust.RampTicks.Y : cnc::Ust.RampTicks.Z;
    return std::string("0B ") + axisSign + "30000 p" + std::to_string(period) + " r" + std::to_string(ramp);
  }

  TJogKeysView view_;
  bool work_ = false, joy_ = false, digital_ = false, running_ = false, paused_ = false;
  int pauses_ = 0, refusals_ = 0;
  size_t sent_ = 0;
};

using Blocks = std::vector<std::string>;

TEST_F(HandJogRouting, KeyDownGoesWhereTheWindowsStateSays) {
  struct Case {
    const char* name;
    bool work, joy, digital, running, paused;
    int key;
    uint8_t factor;
    int pauses;
    Blocks blocks;  // %J: the key jog block of X-
  } cases[] = {
      {"Joystick tab: a key jog", false, true, false, false, false, 37, 4, 0, {"%J"}},
      {"Joystick tab, Digital mode: idle", false, true, true, false, false, 37, 1, 0, {}},
      {"Work tab, running: the key pauses", true, false, false, true, false, 65, 1, 1, {"02"}},
      {"Work tab, running, a nudge key: pause, then one step", true, false, false, true, false, 98, 1, 1,
       {"02", "06 y-"}},
      {"Work tab, paused: one step", true, false, false, false, true, 39, 16, 0, {"06 x+"}},
      {"Work tab, paused, the stop key: nothing", true, false, false, false, true, 12, 1, 0, {}},
      {"Work tab, idle: nothing", true, false, false, false, false, 37, 1, 0, {}},
      {"another tab: nothing", false, false, false, false, false, 37, 1, 0, {}},
      {"Joystick tab, no key code: nothing", false, true, false, false, false, kNoVirtualKey, 1, 0, {}},
      {"Work tab, running, no key code: still pauses", true, false, false, true, false, kNoVirtualKey, 1, 1, {"02"}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    State(c.work, c.joy, c.digital, c.running, c.paused);
    pauses_ = 0;
    // The view's pause is the window's bPauseClick: here the board command.
    view_.Pause = [this] {
      ++pauses_;
      cnc::SendPause();
      running_ = false;
      paused_ = true;
    };
    JogKeyDown(view_, c.key, c.factor);
    for (std::string& b : c.blocks)
      if (b == "%J") b = KeyJogBlock("x-", 1, c.factor);
    EXPECT_EQ(NewBlocks(), c.blocks);
    EXPECT_EQ(pauses_, c.pauses);
    StopRunningKeyJog();
    NewBlocks();
    cnc::HoldFlag = false;
  }
}

TEST_F(HandJogRouting, KeyUpStopsWhereKeysActAndTheJogsOwnKeyEverywhere) {
  struct Case {
    const char* name;
    bool work, joy, digital, paused;
    Blocks blocks;
  } cases[] = {
      {"Joystick tab", false, true, false, false, {"0C"}},
      {"Work tab, paused", true, false, false, true, {"0C"}},
      {"Joystick tab, Digital mode", false, true, true, false, {}},
      {"Work tab, not paused", true, false, false, false, {}},
      {"another tab", false, false, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State(c.work, c.joy, c.digital, false, c.paused);
    JogKeyUp(view_, 65);  // any key
    EXPECT_EQ(NewBlocks(), c.blocks);
  }

  // A jog started on the Joystick tab, its key released after a switch to
  // the Digital mode: the key's own release still stops it, once.
  State(false, true, false, false, false);
  JogKeyDown(view_, 33, 1);
  EXPECT_TRUE(KeyJogRunning());
  digital_ = true;
  JogKeyUp(view_, 65);
  EXPECT_EQ(NewBlocks(), (Blocks{KeyJogBlock("z+", 3, 1)}));
  JogKeyUp(view_, 33);
  EXPECT_EQ(NewBlocks(), Blocks{"0C"});
  EXPECT_FALSE(KeyJogRunning());
  JogKeyUp(view_, 33);
  EXPECT_EQ(NewBlocks(), Blocks{});
}

TEST_F(HandJogRouting, TheRunningKeyJogIsRememberedUntilAStop) {
  State(false, true, false, false, false);
  StopRunningKeyJog();
  EXPECT_EQ(NewBlocks(), Blocks{});  // nothing runs: nothing to stop

  struct Case {
    const char* name;
    int key;
    bool running;
  } downs[] = {{"axis key", 100, true}, {"Clear stops it", 12, false}, {"a key of no axis", 65, false}};
  for (const Case& c : downs) {
    SCOPED_TRACE(c.name);
    JogKeyDown(view_, 100, 1);  // keypad 4
    ASSERT_TRUE(KeyJogRunning());
    if (c.key != 100) JogKeyDown(view_, c.key, 1);
    EXPECT_EQ(KeyJogRunning(), c.running || c.key == 65);
    StopRunningKeyJog();
    StopRunningKeyJog();
    const Blocks blocks = NewBlocks();
    EXPECT_EQ(std::count(blocks.begin(), blocks.end(), "0C"), 1);
  }

  // Any other key's release stops it as well, and forgets it.
  JogKeyDown(view_, 39, 1);
  JogKeyUp(view_, 16);
  EXPECT_FALSE(KeyJogRunning());
  EXPECT_EQ(NewBlocks(), (Blocks{KeyJogBlock("x+", 1, 1), "0C"}));
}

TEST_F(HandJogRouting, AKeyJogIsRefusedWhileAMoveIsBeingSent) {
  State(false, true, false, false, false);
  // A jog planned on the PC (a map click) waits for ring space; the keys
  // pressed in that wait reach the routing.
  Blocks inside;
  bool keyJogRunningInside = true;
  int refusalsInside = 0;
  cnc::Hooks.ProcessMessages = [&] {
    cnc::WorkerPass();
    if (!inside.empty() || !cnc::JogEmitting()) return;
    JogKeyDown(view_, 37, 1);
    keyJogRunningInside = KeyJogRunning();
    refusalsInside = refusals_;
    inside = NewBlocks();
    inside.push_back("-");
  };
  cnc::JogMove(0, 20, 0);
  EXPECT_EQ(inside, Blocks{"-"});
  EXPECT_FALSE(keyJogRunningInside);
  EXPECT_EQ(refusalsInside, 1);

  // Its packets still wait in the ring: still refused.
  if (!cnc::RingIsEmpty()) {
    JogKeyDown(view_, 37, 1);
    EXPECT_EQ(NewBlocks(), Blocks{});
    EXPECT_EQ(refusals_, 2);
  }
  Drain();
  EXPECT_EQ(sim_.Counters().Y, 20 * 400);
  JogKeyDown(view_, 37, 1);
  EXPECT_EQ(NewBlocks(), Blocks{KeyJogBlock("x-", 1, 1)});
  cnc::Hooks.ProcessMessages = [] { cnc::WorkerPass(); };
}

TEST_F(HandJogRouting, NoKeyActsWhileTheEndSwitchDialogShows) {
  bool alarm = true;
  cnc::Hooks.AlarmDialogVisible = [&] { return alarm; };
  State(false, true, false, false, false);
  JogKeyDown(view_, 37, 1);
  EXPECT_FALSE(KeyJogRunning());
  State(true, false, false, false, true);
  JogKeyDown(view_, 37, 1);
  JogKeyUp(view_, 37);
  EXPECT_EQ(NewBlocks(), Blocks{});
}

TEST_F(HandJogRouting, CorrectionsUpToOneMillimetre) {
  struct Case {
    double mm;
    bool accepted;
  } cases[] = {{1.0, true}, {-1.0, true}, {0.0, true}, {1.001, false}, {-1.001, false}, {1e300, false}};
  for (const Case& c : cases) EXPECT_EQ(CorrectionAccepted(c.mm), c.accepted) << c.mm;
  EXPECT_FALSE(CorrectionAccepted(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(HandJogRouting, ACorrectionIsSentOneStepAtATimeXThenYThenZ) {
  cnc::testing::ResetSleptMs();
  SendCorrection(cnc::MakePos(-0.01, 0.0, 0.0));
  EXPECT_EQ(NewBlocks(), (Blocks{"06 x-", "06 x-", "06 x-", "06 x-"}));
  EXPECT_EQ(cnc::testing::SleptMs(), 4 * kNudgeGapMs);

  SendCorrection(cnc::MakePos(0.0049, -0.0026, 0.0051));  // 1.96, -1.04 and 2.04 steps
  EXPECT_EQ(NewBlocks(), (Blocks{"06 x+", "06 x+", "06 y-", "06 z+", "06 z+"}));
  SendCorrection(cnc::MakePos(0.001, -0.001, 0.0));  // 0.4 steps each way: nothing
  EXPECT_EQ(NewBlocks(), Blocks{});
  const cnc::TPositionI before = sim_.Counters();
  SendCorrection(cnc::MakePos(1.0, -1.0, 0.25));
  sim_.RunUntilIdle();
  const cnc::TPositionI after = sim_.Counters();
  EXPECT_EQ(cnc::MakePosI(after.X - before.X, after.Y - before.Y, after.Z - before.Z), cnc::MakePosI(400, -400, 100));
}

// Two lifts while paused and the resume: the tool comes back to where it
// was, on a machine of 400 and of 25,600 Z steps per millimetre (a lift the
// board layer would cut short were it sent in one piece).
TEST_F(HandJogRouting, LiftsAreWholeMillimetresAndTheResumeLowersThemAll) {
  for (const double zStepsPerMm : {400.0, 25600.0}) {
    SCOPED_TRACE(zStepsPerMm);
    testing::TMotionMachine m = machine_;
    m.StepsPerMm.Z = zStepsPerMm;
    ASSERT_TRUE(testing::ApplyMotionMachine(m));
    cnc::SendSettings();
    NewBlocks();
    paused_ = true;
    const int32_t z0 = sim_.Counters().Z;
    EXPECT_TRUE(LiftOneMm());
    const Blocks first = NewBlocks();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front().substr(0, 6), "0B z+" + std::string(1, zStepsPerMm > 10000 ? '1' : '4'));
    EXPECT_EQ(first.front().substr(first.front().find(" p")),
              " p" + std::to_string(32 * cnc::Ust.MinStepPeriod.Z) + " r" + std::to_string(cnc::Ust.RampTicks.Z));
    EXPECT_EQ(sim_.Counters().Z - z0, static_cast<int32_t>(zStepsPerMm));
    EXPECT_TRUE(LiftOneMm());
    EXPECT_EQ(LiftCount, 2);
    EXPECT_EQ(sim_.Counters().Z - z0, static_cast<int32_t>(2 * zStepsPerMm));
    TPauseView view;
    view.HidePausePanel = [this] { paused_ = false; };
    EXPECT_TRUE(ResumeRun(view));
    sim_.RunUntilIdle();
    EXPECT_EQ(sim_.Counters().Z, z0);
    EXPECT_EQ(LiftCount, 0);
    cnc::HoldFlag = false;
  }
}

TEST_F(HandJogRouting, NoLiftWhileTheBoardIsBusyOrAStopIsPending) {
  paused_ = true;
  cnc::SendAxisMove(1, 2000, cnc::Ust.MinStepPeriod.X, cnc::Ust.RampTicks.X);
  cnc::WorkerPass();
  ASSERT_TRUE(cnc::StatusBlock.Load().Busy());
  NewBlocks();
  EXPECT_FALSE(LiftOneMm());
  sim_.RunUntilIdle();
  cnc::WorkerPass();
  cnc::StopFlag = true;
  EXPECT_FALSE(LiftOneMm());
  cnc::StopFlag = false;
  EXPECT_EQ(NewBlocks(), Blocks{});
  EXPECT_EQ(LiftCount, 0);
}

}  // namespace
}  // namespace cncctl
