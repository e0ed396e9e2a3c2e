// The GUI thread and the USB worker against the simulated board, with real
// threads: run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "board.h"
#include "boardsim.h"
#include "boardtap.h"
#include "portring.h"

namespace cnc {
namespace {

using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;
using testing::WaitUntil;
using Clock = std::chrono::steady_clock;


class WorkerThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();
    SetSleepFunction(testing::YieldSleep);
    // A status read waits this long behind a hanging transfer.
    LinkState.SlowBoardMs = 50;
    ASSERT_TRUE(USBOpen());
    SendSettings();
    worker_ = std::make_unique<TMyThread>(true);
    worker_->Start();
  }
  void TearDown() override {
    worker_.reset();
    EXPECT_EQ(sim_.HandleMisuse(), 0);
  }

  // One tick per axis step in turns, so that every packet moves something.
  // Returns false when StopFlag ended it.
  bool Produce(int packets, int axis = 1) {
    for (int i = 0; i < packets * kPortBytesPerPacket; ++i) {
      StepsIdle();
      if (i % 2 == 0) StepActive(axis);
      PutPort(PortByte);
      if (StopFlag) return false;
    }
    return true;
  }

  void DrainAndSettle() {
    ASSERT_TRUE(WaitUntil([] { return RingIsEmpty(); }));
    sim_.RunUntilIdle();
  }

  // The transfer of the first motion packet from now on hangs, as a USB
  // transfer may until libusb gives up after 5 s: here until release_, or
  // 2 s at most.
  void HangTheFirstPacket() {
    sim_.SetOutTransferHook([this](const uint8_t* block) {
      if (block[0] != kCmdMotion || packets_++ != 0) return;
      hanging_ = true;
      const auto end = Clock::now() + std::chrono::seconds(2);
      while (!release_ && Clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
      hanging_ = false;
    });
  }

  std::atomic<bool> release_{false};
  std::atomic<bool> hanging_{false};
  std::atomic<int> packets_{0};
  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
  std::unique_ptr<TMyThread> worker_;
};

TEST_F(WorkerThreadTest, StreamsALongMoveWithBacklashStepForStep) {
  Ust.Backlash = TPosition{2, 1, 3};
  Hooks.ProcessMessages = [] { (void)StatusBlock.Load().Busy(); };  // as the status display would
  PortIdle();
  f3g d;
  d[1] = 1;
  SetDirections(d);  // X reverses: 2 backlash steps
  ASSERT_TRUE(Produce(40, 1));
  d[1] = -1;
  d[3] = 1;
  SetDirections(d);  // X back (-2), Z reverses (+3)
  ASSERT_TRUE(Produce(20, 3));
  RingFlush();
  DrainAndSettle();
  const TPositionI expected{2 + 40 * 127 - 2, 0, 3 + 20 * 127};
  EXPECT_EQ(CountedSteps, expected);
  EXPECT_EQ(sim_.Counters(), expected);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

TEST_F(WorkerThreadTest, PauseHoldsPacketsUntilContinue) {
  SendPause();
  ASSERT_TRUE(Produce(5));
  RingFlush();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim_.MotionPackets(), 0);
  EXPECT_EQ(RingWaiting(), 5);
  EXPECT_TRUE(sim_.Paused());
  SendContinue();
  EXPECT_FALSE(HoldFlag);
  DrainAndSettle();
  EXPECT_EQ(sim_.MotionPackets(), 5);
  EXPECT_EQ(sim_.Counters().X, -5 * 127);
}

// A stop in the middle of a stream: nothing queued before it reaches the
// board afterwards, and the producer's wait for ring space ends.
TEST_F(WorkerThreadTest, StopDuringAStreamEndsTheWaitAndSendsNothingStale) {
  sim_.SetTicksPerStatusRead(16);  // the board is slower than the producer
  int calls = 0;
  int64_t sentAtStop = -1;
  Hooks.ProcessMessages = [&] {
    if (++calls == 50) {
      SendStop();
      sentAtStop = sim_.MotionPackets();
    }
  };
  EXPECT_FALSE(Produce(200));
  EXPECT_TRUE(StopFlag);
  EXPECT_TRUE(HoldFlag);
  EXPECT_TRUE(RingIsEmpty());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(sim_.MotionPackets(), sentAtStop);
  EXPECT_EQ(sim_.CommandCodes().back(), kCmdStop);
}

// Faults of the board while a program streams: the producer never hangs; it
// waits processing messages until the operator stops, and the worker keeps
// polling without touching a closed handle.
TEST_F(WorkerThreadTest, BoardFaultsMidStreamEndOnStop) {
  struct Case {
    const char* name;
    std::function<void(TBoardSimulator&)> fault;
  };
  const Case cases[] = {
      {"stall", [](TBoardSimulator& s) { s.SetStalled(true); }},
      {"refuse", [](TBoardSimulator& s) { s.RefuseTransfers(-1, testing::kUsbErrorTimeout); }},
      {"disconnect", [](TBoardSimulator& s) { s.Disconnect(); }},  // last: for good
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopFlag = false;
    HoldFlag = false;
    RingClear();
    StopFlag = false;
    sim_.SetStalled(false);
    sim_.RefuseTransfers(0);
    sim_.SetTicksPerStatusRead(16);
    int calls = 0;
    Hooks.ProcessMessages = [&] {
      ++calls;
      if (calls == 20) c.fault(sim_);
      if (calls == 400) StopFlag = true;
    };
    EXPECT_FALSE(Produce(100));
    EXPECT_GE(calls, 400);
    // The other waits end on the stop as well.
    WaitIdle();
    TGCommand m5;
    m5.SpindleM = 5;
    SendMCode(m5);
  }
  worker_.reset();
  // Closing while a worker polls is safe too.
  TMyThread poller(false);
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  USBClose();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(Connected);
}

TEST_F(WorkerThreadTest, CommandsAndStatusReadsFromTheGuiInterleaveWithPackets) {
  Hooks.ProcessMessages = [] {
    ReadStatus();
    SendProbeTick();
  };
  ASSERT_TRUE(Produce(30, 2));
  RingFlush();
  for (int i = 0; i < 20; ++i) {
    SendSetPosition(TPositionI{0, 0, 0});
    ReadStatus();
  }
  DrainAndSettle();
  EXPECT_EQ(sim_.MotionPackets(), 30);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());
}

// A transfer that hangs (up to 5 s before libusb gives up) must not hold the
// GUI thread: it goes on filling, committing and looking at the ring, and a
// clear made meanwhile is not undone when the transfer finally returns.
TEST_F(WorkerThreadTest, AHangingTransferNeverHoldsTheGuiThreadAndAClearDuringItStands) {
  HangTheFirstPacket();
  ASSERT_TRUE(Produce(2));
  RingFlush();
  ASSERT_TRUE(WaitUntil([&] { return hanging_.load(); }));
  const auto t0 = Clock::now();
  ASSERT_TRUE(Produce(4));
  RingFlush();
  EXPECT_FALSE(RingIsEmpty());
  RingClear();
  StopFlag = false;
  const auto guiTook = Clock::now() - t0;
  EXPECT_TRUE(hanging_);  // all of it while the packet was still in flight
  EXPECT_LT(guiTook, std::chrono::milliseconds(500));
  release_ = true;
  ASSERT_TRUE(WaitUntil([&] { return !hanging_.load(); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_EQ(sim_.MotionPackets(), 1);  // the one in flight; nothing stale after the clear
  sim_.SetOutTransferHook(nullptr);
}

// The GUI's commands and status reads never wait long for the worker's hung
// transfer: the commands wait in the link's outbox and go out right after
// it, the stop before the others; no motion packet follows the stop, and
// the clear the stop made during the transfer stands.
TEST_F(WorkerThreadTest, CommandsFromTheGuiNeverWaitBehindAHangingTransfer) {
  HangTheFirstPacket();
  ASSERT_TRUE(Produce(3));
  RingFlush();
  ASSERT_TRUE(WaitUntil([&] { return hanging_.load(); }));
  const auto t0 = Clock::now();
  SendPause();
  EXPECT_EQ(ReadStatus(), kLinkBusy);
  SendContinue();
  SendStop();
  const auto guiTook = Clock::now() - t0;
  EXPECT_TRUE(hanging_);  // all of it while the packet was still in flight
  EXPECT_LT(guiTook, std::chrono::milliseconds(500));
  EXPECT_EQ(BlocksWaiting(), 3u);
  release_ = true;
  ASSERT_TRUE(WaitUntil([&] { return !hanging_.load() && BlocksWaiting() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_EQ(sim_.MotionPackets(), 1);
  const std::vector<uint8_t> codes = sim_.ReceivedCodes();
  ASSERT_GE(codes.size(), 4u);
  const std::vector<uint8_t> tail(codes.end() - 4, codes.end());
  EXPECT_EQ(tail, (std::vector<uint8_t>{kCmdMotion, kCmdStop, kCmdPause, kCmdContinue}));
  EXPECT_GT(ReadStatus(), 0);  // the link is the GUI's again at once
  sim_.SetOutTransferHook(nullptr);
}

// Pause, jog stop and stop set the hold before their command goes out, and
// the worker looks at the hold and sends its packet under the link: no
// motion packet reaches the board after such a command, wherever the
// command meets the worker's pass.
TEST_F(WorkerThreadTest, NoMotionPacketFollowsAPauseOrAStop) {
  sim_.SetTicksPerStatusRead(64);
  sim_.SetPacketCapacity(4);
  for (int cycle = 0; cycle < 60; ++cycle) {
    StopFlag = false;
    HoldFlag = false;
    ASSERT_TRUE(Produce(6));
    RingFlush();
    std::this_thread::sleep_for(std::chrono::microseconds(37 * (cycle % 20)));
    switch (cycle % 3) {
      case 0: SendJogStop(); break;
      case 1: SendStop(); break;
      default:
        SendPause();
        RingClear();
        break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    SendContinue();
  }
  bool held = false;
  int stops = 0;
  for (uint8_t code : sim_.ReceivedCodes()) {
    if (code == kCmdPause || code == kCmdJogStop || code == kCmdStop) {
      held = true;
      ++stops;
    }
    if (code == kCmdContinue) held = false;
    ASSERT_FALSE(held && code == kCmdMotion) << "a motion packet after stop " << stops;
  }
  EXPECT_EQ(stops, 60);
}

// A board that stops answering while the link is free (the worker idle,
// as during a pause or with an empty ring): every command transfer hangs,
// as libusb would for 5 s each. The GUI thread's commands and status reads
// come back within the link's wait, the silence is reported once, and when
// the board answers again the commands go out, the stop first, no motion
// packet follows it, and the silence is taken back.
TEST_F(WorkerThreadTest, ABoardThatStopsAnsweringNeverHoldsTheGuiThread) {
  int silences = 0;
  Hooks.BoardSilent = [&] { ++silences; };
  std::atomic<bool> released{false};
  std::atomic<int> hanging{0};
  sim_.SetOutTransferHook([&](const uint8_t*) {
    ++hanging;
    const auto end = Clock::now() + std::chrono::seconds(2);
    while (!released && Clock::now() < end) std::this_thread::sleep_for(std::chrono::microseconds(200));
    --hanging;
  });
  const size_t before = sim_.ReceivedCodes().size();
  const auto took = [](const std::function<void()>& command) {
    const auto t0 = Clock::now();
    command();
    return Clock::now() - t0;
  };
  Hooks.BoardAnswers = [&] { --silences; };
  const std::chrono::steady_clock::duration gui[] = {
      took([] { SendProbeTick(); }),
      took([] { EXPECT_EQ(ReadStatus(), kLinkBusy); }),
      took([&] {
        ASSERT_TRUE(Produce(3));  // motion queued meanwhile, which the stop drops
        SendStop();               // sleeps are instant here: what is left is the link
      }),
      took([] { SendProbeTick(); }),
  };
  // The link's wait and a little for a busy machine; a transfer of its own
  // would have taken the whole hang (2 s).
  for (const auto t : gui) EXPECT_LT(t, std::chrono::milliseconds(150));
  ASSERT_TRUE(WaitUntil([&] {
    WatchBoardSilence();
    WatchBoardSilence();
    return silences != 0;
  }));
  EXPECT_EQ(silences, 1);
  EXPECT_GT(hanging.load(), 0);  // all of it while the board did not answer

  released = true;
  ASSERT_TRUE(WaitUntil([&] { return BlocksWaiting() == 0 && hanging.load() == 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::vector<uint8_t> codes = sim_.ReceivedCodes();
  const std::vector<uint8_t> after(codes.begin() + static_cast<std::ptrdiff_t>(before), codes.end());
  EXPECT_EQ(after, (std::vector<uint8_t>{kCmdProbeTick, kCmdStop, kCmdProbeTick}));  // the first was in flight
  EXPECT_GT(ReadStatus(), 0);  // the GUI's reads are answered again at once
  WatchBoardSilence();
  EXPECT_EQ(silences, 0);
  sim_.SetOutTransferHook(nullptr);
}

}  // namespace
}  // namespace cnc
