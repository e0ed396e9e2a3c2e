#include "portring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "boardsim.h"

namespace cnc {
namespace {

using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;

constexpr uint8_t kIdle = 0xD2;  // OutIdle of the test machine

using testing::Hex;

// Drains the ring into the simulated board the way the worker does, one
// pass at a time, without a thread.
void DrainRing(TBoardSimulator& sim) {
  for (int guard = 0; guard < 1000 && !RingIsEmpty(); ++guard) WorkerPass();
  sim.RunUntilIdle();
}

class PortRingTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::UseTestMachineSettings(); }
  void OpenBoard() {
    ASSERT_TRUE(USBOpen());
    SendSettings();
  }
  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
};

TEST_F(PortRingTest, SettersPutTheLinesAtTheirLevels) {
  PortIdle();
  EXPECT_EQ(PortByte, kIdle);
  StepActive(1);
  StepActive(2);
  EXPECT_EQ(PortByte, 0xD1);  // X step high, Y step low
  StepsIdle();
  EXPECT_EQ(PortByte, kIdle);
  f3g dirs;
  dirs[1] = 1.0;
  dirs[2] = 2.0;
  dirs[3] = -1.0;
  SetDirections(dirs);
  EXPECT_EQ(PortByte, 0xCA);  // X and Y direction active, Z idle
  SetDirX(0.0);
  EXPECT_EQ(PortByte, 0xCA);
}

TEST_F(PortRingTest, FirstByteOpensSlotZeroAndAPacketHolds254Bytes) {
  OpenBoard();
  for (int i = 0; i < 254; ++i) PutPort(static_cast<uint8_t>(i));
  EXPECT_EQ(SlotPos, 256);
  EXPECT_EQ(RingWaiting(), 0);  // a full slot waits for the next byte to commit it
  PutPort(0xEE);
  EXPECT_EQ(RingWaiting(), 1);
  EXPECT_EQ(Ring.WriteIdx, 1);
  EXPECT_EQ(SlotPos, 3);
  EXPECT_EQ(RingSlots[1][2], 0xEE);
  for (int i = 0; i < 254; ++i) ASSERT_EQ(RingSlots[0][static_cast<size_t>(i + 2)], i);
}

// A closed packet is padded with the idle step byte, whose direction lines
// are those of the move it ends.
TEST_F(PortRingTest, FlushPadsAPartPacketAndCommitsOnlyWhatHoldsBytes) {
  struct Case {
    int bytes;
    int committed;
    int padFrom;
  };
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 3}, Case{254, 1, 256}}) {
    TSimulatedBoardScope scope;
    testing::UseTestMachineSettings();
    ASSERT_TRUE(USBOpen());
    PortIdle();
    SetDirX(1.0);
    StepActive(1);
    for (int i = 0; i < c.bytes; ++i) PutPort(PortByte);
    RingFlush();
    EXPECT_EQ(RingWaiting(), c.committed) << c.bytes;
    EXPECT_EQ(SlotPos, 2) << c.bytes;
    if (c.committed == 0) continue;
    const TFromHost& slot = RingSlots[0];
    EXPECT_EQ(slot[2], 0xDB) << c.bytes;  // X step and X direction active
    for (int i = c.padFrom; i < 256; ++i) ASSERT_EQ(slot[static_cast<size_t>(i)], 0xDA) << i;
  }
}

TEST_F(PortRingTest, MotionPacketGoesOutByteForByte) {
  OpenBoard();
  sim_.RecordPortBytes(true);
  PortIdle();
  for (int i = 0; i < 3; ++i) {
    StepsIdle();
    StepActive(3);
    PutPort(PortByte);
    StepsIdle();
    PutPort(PortByte);
  }
  RingFlush();
  DrainRing(sim_);
  const std::vector<uint8_t> replayed = sim_.ReplayedBytes();
  ASSERT_EQ(replayed.size(), 254u);
  const std::vector<uint8_t> golden = Hex("D6 D2 D6 D2 D6 D2 D2 D2");
  EXPECT_EQ(std::vector<uint8_t>(replayed.begin(), replayed.begin() + 8), golden);
  EXPECT_EQ(sim_.Counters(), (TPositionI{0, 0, -3}));  // Z direction idle: negative
  EXPECT_EQ(CountedSteps, sim_.Counters());
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(PortRingTest, FullRingWaitsProcessingMessagesUntilTheWorkerFreesASlot) {
  OpenBoard();
  int calls = 0;
  Hooks.ProcessMessages = [&] {
    if (++calls == 3) WorkerPass();
  };
  // 16 packets: 15 committed (the most that may wait) and one full slot.
  for (int i = 0; i < 16 * 254; ++i) PutPort(kIdle);
  EXPECT_EQ(RingWaiting(), 15);
  EXPECT_EQ(SlotPos, 256);
  EXPECT_EQ(calls, 0);
  PutPort(kIdle);  // must commit the full slot: waits until the worker sends one
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(RingWaiting(), 15);
  EXPECT_EQ(sim_.MotionPackets(), 1);
  EXPECT_EQ(testing::SleptMs(), 6);
}

TEST_F(PortRingTest, StopDuringAFullRingWaitDropsTheByte) {
  OpenBoard();
  for (int i = 0; i < 16 * 254; ++i) PutPort(kIdle);
  ASSERT_EQ(RingWaiting(), 15);
  Hooks.ProcessMessages = [] { StopFlag = true; };
  const TPositionI before = CountedSteps;
  PortIdle();
  StepActive(1);
  PutPort(PortByte);
  EXPECT_EQ(CountedSteps, before);  // not kept, not counted
  EXPECT_EQ(RingWaiting(), 15);
  StopFlag = false;
  PutPort(kIdle);  // goes into the slot being filled
  RingFlush();     // cannot commit it and gives up on the stop
  EXPECT_TRUE(StopFlag);
  EXPECT_EQ(RingWaiting(), 15);
}

// Releasing a jog key off the Work tab clears the ring and lowers StopFlag
// again within one message: the producer waiting for ring space must not
// then commit slot 0, which holds a packet from before the clearing.
TEST_F(PortRingTest, ClearDuringAFullRingWaitCommitsNothingStale) {
  OpenBoard();
  int calls = 0;
  Hooks.ProcessMessages = [&] {
    if (++calls == 1) StopKeyJog();
    if (calls > 100) StopFlag = true;  // a stale commit left the ring full: end the wait
  };
  for (bool flushed : {false, true}) {
    SCOPED_TRACE(flushed);
    for (int i = 0; i < 16 * 254; ++i) PutPort(kIdle);
    ASSERT_EQ(RingWaiting(), 15);
    calls = 0;
    if (flushed) {
      RingFlush();
    } else {
      PutPort(kIdle);
    }
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(StopFlag);
    EXPECT_TRUE(RingIsEmpty());
    EXPECT_EQ(Ring.WriteIdx, 0);
    EXPECT_EQ(SlotPos, 2);
  }
  EXPECT_EQ(sim_.MotionPackets(), 0);
}

TEST_F(PortRingTest, WorkerSendsOnlyWhenTheBoardCanTakeAndNoHoldIsSet) {
  OpenBoard();
  EXPECT_EQ(WorkerPass(), TWorkerPass::Idle);  // nothing committed
  for (int i = 0; i < 3 * 254; ++i) PutPort(kIdle);
  RingFlush();
  ASSERT_EQ(RingWaiting(), 3);
  HoldFlag = true;
  EXPECT_EQ(WorkerPass(), TWorkerPass::Idle);
  EXPECT_EQ(sim_.MotionPackets(), 0);
  HoldFlag = false;
  sim_.SetTicksPerStatusRead(0);  // the board replays nothing meanwhile
  sim_.SetPacketCapacity(1);
  EXPECT_EQ(WorkerPass(), TWorkerPass::Sent);
  EXPECT_EQ(WorkerPass(), TWorkerPass::NotReady);
  EXPECT_EQ(RingWaiting(), 2);
  sim_.Advance(254);
  EXPECT_EQ(WorkerPass(), TWorkerPass::Sent);
  EXPECT_EQ(sim_.MotionPackets(), 2);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(PortRingTest, WorkerWithoutABoardOnlyFindsNoStatus) {
  for (int i = 0; i < 300; ++i) PutPort(kIdle);  // demonstration mode: no ring use
  EXPECT_EQ(WorkerPass(), TWorkerPass::NoStatus);
  EXPECT_TRUE(RingIsEmpty());
}

// A packet the board did not take stays first in line and goes out on a
// later pass: the board gets every packet once, in order.
TEST_F(PortRingTest, FailedWriteIsSentAgainAndNothingIsLost) {
  OpenBoard();
  for (int i = 0; i < 3 * 254; ++i) PutPort(kIdle);
  RingFlush();
  sim_.RefuseTransfers(1, testing::kUsbErrorPipe, TBoardSimulator::TDirection::Out);
  EXPECT_EQ(WorkerPass(), TWorkerPass::Failed);
  EXPECT_EQ(RingWaiting(), 3);
  DrainRing(sim_);
  EXPECT_EQ(sim_.MotionPackets(), 3);
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_FALSE(LinkFaulted());
}

TEST_F(PortRingTest, FailedStatusReadSkipsThePass) {
  OpenBoard();
  for (int i = 0; i < 254; ++i) PutPort(kIdle);
  RingFlush();
  sim_.RefuseTransfers(1, testing::kUsbErrorTimeout, TBoardSimulator::TDirection::In);
  EXPECT_EQ(WorkerPass(), TWorkerPass::NoStatus);
  EXPECT_EQ(WorkerPass(), TWorkerPass::Sent);
}

TEST_F(PortRingTest, ClearDropsEverythingQueuedAndRestartsAtSlotZero) {
  OpenBoard();
  for (int i = 0; i < 5 * 254 + 10; ++i) PutPort(kIdle);
  WorkerPass();
  const int64_t sentBefore = sim_.MotionPackets();
  RingClear();
  EXPECT_TRUE(StopFlag);
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_EQ(SlotPos, 2);
  DrainRing(sim_);
  EXPECT_EQ(sim_.MotionPackets(), sentBefore);
  StopFlag = false;
  PutPort(0xAB);
  EXPECT_EQ(Ring.WriteIdx, 0);
  EXPECT_EQ(RingSlots[0][2], 0xAB);
}

TEST_F(PortRingTest, ReversalEmitsBacklashStepsEachFollowedByIdleTicks) {
  Ust.Backlash.X = 3;
  Ust.MinStepPeriod.X = 100;
  struct Case {
    double value;
    int64_t ticks;
    int32_t steps;
  };
  PortIdle();  // X direction idle: negative
  // A step-free tick with the new direction, then 3 x (1 + 200) ticks.
  for (const Case c : {Case{-1.0, 0, 0}, Case{0.0, 0, 0}, Case{1.0, 604, 3}, Case{2.0, 0, 0}, Case{-0.5, 604, -3}}) {
    const int32_t stepsBefore = CountedSteps.X;
    const int64_t sleptBefore = testing::SleptMs();
    DemoTick = 0;
    SetDirX(c.value);
    EXPECT_EQ(CountedSteps.X - stepsBefore, c.steps) << c.value;
    // Demonstration mode yields 1 ms per 33 bytes: 604 bytes give 18 yields.
    EXPECT_EQ(testing::SleptMs() - sleptBefore, c.ticks / 33) << c.value;
  }
}

// A backlash burst that spans packets waits for ring space like any move; a
// stop met there (the key-jog stop clears the ring and lowers StopFlag again
// at once, Stop leaves it set) must end the burst, or the rest of it lands in
// the emptied ring and the next flush sends steps after the stop.
TEST_F(PortRingTest, AStopDuringABacklashBurstEndsIt) {
  Ust.Backlash.X = 40;  // 40 x 201 bytes: about 32 packets
  Ust.MinStepPeriod.X = 100;
  for (bool keyJogStop : {true, false}) {
    SCOPED_TRACE(keyJogStop);
    OpenBoard();
    for (int i = 0; i < 15 * 254; ++i) PutPort(kIdle);  // 14 packets wait, the 15th fills
    PortIdle();  // X direction idle: negative
    int calls = 0;
    Hooks.ProcessMessages = [&] {
      if (++calls == 1) {
        if (keyJogStop) {
          StopKeyJog();  // clears the ring and lowers StopFlag again
        } else {
          RingClear();   // Stop: the flag stays set
        }
      } else {
        WorkerPass();  // the worker keeps sending whatever is queued
        sim_.RunUntilIdle();
      }
    };
    SetDirX(1.0);  // reversal: the burst fills the ring and then waits
    EXPECT_GE(calls, 1);
    EXPECT_EQ(StopFlag, !keyJogStop);
    StopFlag = false;
    RingFlush();
    DrainRing(sim_);
    EXPECT_EQ(sim_.Counters().X, 0);  // not one backlash step after the stop
    Hooks.ProcessMessages = nullptr;
    USBClose();
    RingClear();
    StopFlag = false;
  }
}

// The moves of a short program: directions, then ticks with the step lines
// of the axes that step, never in two ticks in a row. Backlash X 2, Y 1, Z 3.
void RunScript() {
  struct Move {
    double dx, dy, dz;
    int ticks;
    int every[3];  // an axis steps on ticks that are multiples of this; 0 never
    bool flushAfter;
  };
  const Move moves[] = {
      {1, -1, 0, 40, {2, 2, 0}, true},     // X reverses: backlash
      {1, -1, 1, 30, {3, 0, 2}, false},    // X goes on after a flush: none; Z reverses
      {-1, 1, 1, 25, {2, 5, 0}, true},     // X and Y reverse
  };
  PortIdle();
  for (const Move& m : moves) {
    StepsIdle();
    f3g d;
    d[1] = m.dx;
    d[2] = m.dy;
    d[3] = m.dz;
    SetDirections(d);
    PutPort(PortByte);
    for (int t = 0; t < m.ticks; ++t) {
      StepsIdle();
      for (int axis = 1; axis <= 3; ++axis) {
        const int every = m.every[axis - 1];
        if (every != 0 && t % every == 0) StepActive(axis);
      }
      PutPort(PortByte);
    }
    if (m.flushAfter) RingFlush();
  }
}

TEST_F(PortRingTest, DemonstrationModeAndBoardCountTheSameSteps) {
  Ust.Backlash = TPosition{2, 1, 3};
  const TPositionI expected{22 + 10 - 15, -20 + 6, 18};

  RunScript();  // demonstration mode
  EXPECT_EQ(CountedSteps, expected);
  EXPECT_EQ(PosSteps, expected);

  const uint8_t demoPortByte = PortByte;
  RingState.Reset();
  OpenBoard();
  Hooks.ProcessMessages = [] { WorkerPass(); };
  RunScript();
  DrainRing(sim_);
  EXPECT_EQ(sim_.Counters(), expected);
  EXPECT_EQ(CountedSteps, expected);
  EXPECT_EQ(PortByte, demoPortByte);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(PortRingTest, DemonstrationModePacesAndMarksTheBoardBusy) {
  int calls = 0;
  Hooks.ProcessMessages = [&] { ++calls; };
  for (int i = 0; i < 66; ++i) PutPort(kIdle);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(testing::SleptMs(), 2);
  EXPECT_TRUE(StatusBlock.Load().Busy());
  RingFlush();
  EXPECT_FALSE(StatusBlock.Load().Busy());
  EXPECT_TRUE(RingIsEmpty());
}

TEST_F(PortRingTest, DemonstrationModeHoldBlocksUntilReleasedOrStopped) {
  struct Case {
    bool stop;  // the hook stops instead of continuing
    int32_t counted;
  };
  for (const Case c : {Case{false, 1}, Case{true, 0}}) {
    TSimulatedBoardScope scope;
    testing::UseTestMachineSettings();
    HoldFlag = true;
    int calls = 0;
    Hooks.ProcessMessages = [&] {
      if (++calls < 5) return;
      if (c.stop) {
        StopFlag = true;
      } else {
        HoldFlag = false;
      }
    };
    PortIdle();
    StepActive(1);
    PutPort(PortByte);
    EXPECT_EQ(calls, 5) << c.stop;
    EXPECT_EQ(CountedSteps.X, -c.counted) << c.stop;
    EXPECT_EQ(PosSteps.X, -c.counted) << c.stop;
  }
}

}  // namespace
}  // namespace cnc
