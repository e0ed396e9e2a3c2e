// The link alone when the board fails, with the real worker streaming
// packets and the real courier making the GUI thread's transfers: a board
// silent for every transfer or for writes only, whose transfers hang until
// it answers, time out as libusb's do (scaled down) or fail at once, or
// that takes part of a packet. Nothing the board did not take is lost,
// nothing it took is sent twice, a stop goes before everything queued, and
// the GUI thread never waits long. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "usblink.h"

namespace cnc::usblink_thread_test {
namespace {

using testing::TBoardSimulator;
using testing::TBoardTap;
using testing::TSimulatedBoardScope;
using testing::WaitUntil;
using Clock = std::chrono::steady_clock;
using TSilent = TBoardTap::TSilent;
using TEnd = TBoardTap::TEnd;

// The link's silence bounds, scaled down with the time-outs the tap makes.
constexpr int32_t kSlowBoardMs = 60;
constexpr int32_t kBoardGoneMs = 300;
// The longest a GUI call may take: the command's short wait and its cap,
// and the slow board's read; a transfer of its own would take the hang.
constexpr auto kGuiCallLimit = std::chrono::milliseconds(kGuiWaitCapMs + kSlowBoardMs + 50);

// A numbered command the board records: an RS-485 frame with its number.
void SendNumbered(uint8_t n) {
  const uint8_t frame[] = {0xA5, n};
  SendRs485Frame(frame, 2);
}

struct TRow {
  const char* name;
  TSilent what;
  TEnd end;
  int32_t silentMs;   // -1: never answers again
  int32_t timeoutMs;  // libusb's time-out, scaled
  bool stop;          // the operator stops during the silence
  bool partial;       // the board takes part of a packet
};

class LinkFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();
    SetSleepFunction(testing::YieldSleep);
    SetUsbApi(&tap_);
    LinkState.SlowBoardMs = kSlowBoardMs;
    LinkState.BoardGoneMs = kBoardGoneMs;
    ASSERT_TRUE(USBOpen());
    SendSettings();
    sim_.SetTicksPerStatusRead(32);  // slower than the producer: the ring fills
    worker_ = std::make_unique<TMyThread>(true);
    worker_->Start();
    Hooks.BoardSilent = [this] { ++silences_; };
    Hooks.BoardAnswers = [this] { ++answers_; };
  }
  void TearDown() override {
    tap_.Answer();
    worker_.reset();
    USBClose();
    EXPECT_EQ(sim_.HandleMisuse(), 0);
  }

  // A GUI call, timed.
  void Gui(const std::function<void()>& call) {
    const auto t0 = Clock::now();
    call();
    longestGui_ = std::max(longestGui_, Clock::now() - t0);
  }

  // Steps X every other tick; false when a stop ended it.
  bool Produce(int packets) {
    for (int i = 0; i < packets * kPortBytesPerPacket; ++i) {
      StepsIdle();
      if (i % 2 == 0) StepActive(1);
      PutPort(PortByte);
      if (StopFlag) return false;
    }
    return true;
  }

  // The frames' numbers in the order the board got them from its
  // from-th command on, and where the stop came among them (-1: no stop).
  void FramesAndStop(size_t from, std::vector<int>& numbers, int& stopAt) const {
    numbers.clear();
    stopAt = -1;
    const std::vector<testing::TReceivedBlock> commands = sim_.Commands();
    for (size_t i = from; i < commands.size(); ++i) {
      const testing::TReceivedBlock& b = commands[i];
      if (b.Block[0] == kCmdRs485Frame) numbers.push_back(b.Block[3]);
      if (b.Block[0] == kCmdStop && stopAt < 0) stopAt = static_cast<int>(numbers.size());
    }
  }

  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
  TBoardTap tap_{sim_};
  std::unique_ptr<TMyThread> worker_;
  int silences_ = 0;
  int answers_ = 0;
  Clock::duration longestGui_{};
};

// A read asked after a command the board has not taken yet never shows the
// board as it stood before that command: a wait for the move's end would
// take that stale "standing" for the end.
TEST_F(LinkFailureTest, AStatusReadNeverShowsTheBoardBeforeABlockStillToGo) {
  tap_.Silence(TSilent::Writes, TEnd::IoError, -1, 0);
  SendAxisMove(1, 400, 50, 0);
  EXPECT_LE(ReadStatus(), 0);
  EXPECT_NE(BlocksWaiting(), 0u);
  tap_.Answer();
  ASSERT_TRUE(testing::WaitUntil([] { return BlocksWaiting() == 0; }));
  // Taken, the move has reached the board before the next read answers.
  const std::vector<uint8_t> codes = sim_.CommandCodes();
  EXPECT_NE(std::find(codes.begin(), codes.end(), kCmdAxisMove), codes.end());
  EXPECT_GT(ReadStatus(), 0);
}

// The stream goes through the silence: every packet and every numbered
// command reaches the board once and in order, the run ends exactly where
// it was meant to, or, with a stop, the stop is the first command the board
// gets when it answers and no packet follows it.
TEST_F(LinkFailureTest, NothingIsLostOrDoubledAndTheStopGoesFirst) {
  const TRow rows[] = {
      {"all silent, hanging, answers again", TSilent::All, TEnd::Hang, 200, 1000, false, false},
      {"all silent, time-outs", TSilent::All, TEnd::Hang, 200, 30, false, false},
      {"writes silent, time-outs", TSilent::Writes, TEnd::Hang, 200, 30, false, false},
      {"all failing at once", TSilent::All, TEnd::IoError, 200, 0, false, false},
      {"writes failing at once", TSilent::Writes, TEnd::IoError, 200, 0, false, false},
      {"all silent, time-outs, stop", TSilent::All, TEnd::Hang, 200, 30, true, false},
      {"writes silent, hanging, stop", TSilent::Writes, TEnd::Hang, 200, 1000, true, false},
      {"all failing at once, stop", TSilent::All, TEnd::IoError, 200, 0, true, false},
      {"part of a packet taken", TSilent::None, TEnd::Hang, 0, 0, false, true},
  };
  constexpr int kPackets = 100;
  // Calls of the producer's wait for ring space: the ring is full from the
  // 15th packet on, so the silence falls in the middle of the stream.
  constexpr int kSilenceCall = 10;
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    RingClear();
    StopFlag = false;
    HoldFlag = false;
    SendContinue();
    ClearLinkFault();
    silences_ = 0;
    answers_ = 0;
    longestGui_ = {};
    const int64_t packetsBefore = sim_.MotionPackets();
    const TPositionI stepsBefore = CountedSteps;
    const TPositionI boardBefore = sim_.Counters();
    const size_t commandsBefore = sim_.Commands().size();
    const size_t receivedBefore = sim_.ReceivedCodes().size();

    int calls = 0;
    uint8_t next = 1;
    uint8_t firstInSilence = 0;
    Hooks.ProcessMessages = [&] {
      WatchBoardSilence();
      ++calls;
      if (calls == kSilenceCall) {
        if (row.partial) {
          tap_.PartialNextPacket();
        } else {
          tap_.Silence(row.what, row.end, row.silentMs, row.timeoutMs);
          firstInSilence = next;
        }
      }
      if (calls % 7 == 0 && next < 40) Gui([&] { SendNumbered(next++); });
      if (calls % 20 == 0) Gui([] { ReadStatus(); });
      if (row.stop && calls == kSilenceCall + 40) {
        Gui([] {
          SendStop();
          TGCommand m5;
          m5.SpindleM = 5;
          SendMCode(m5);
        });
        Gui([&] { SendNumbered(next++); });
      }
    };
    const bool whole = Produce(kPackets);
    RingFlush();
    EXPECT_EQ(whole, !row.stop);
    EXPECT_LT(longestGui_, kGuiCallLimit);
    ASSERT_TRUE(WaitUntil([&] {
      WatchBoardSilence();
      return !tap_.SilentNow() && BlocksWaiting() == 0 && RingIsEmpty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kSlowBoardMs));
    WatchBoardSilence();
    sim_.RunUntilIdle();
    Hooks.ProcessMessages = nullptr;

    std::vector<int> numbers;
    int stopAt = -1;
    FramesAndStop(commandsBefore, numbers, stopAt);
    const std::vector<int>& sent = numbers;
    std::vector<int> expected;
    for (int n = 1; n < next; ++n) expected.push_back(n);
    if (!row.stop) {
      EXPECT_EQ(sent, expected);  // once each, in order
      EXPECT_EQ(sim_.MotionPackets() - packetsBefore, kPackets);
      // Every step the PC counted, and the board ends exactly there.
      EXPECT_EQ(CountedSteps.X - stepsBefore.X, -kPackets * kPortBytesPerPacket / 2);
      EXPECT_EQ(sim_.Counters().X - boardBefore.X, CountedSteps.X - stepsBefore.X);
    } else {
      // The stop before every command still waiting when it was given.
      std::vector<int> sorted = sent;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, expected);  // once each
      ASSERT_GE(stopAt, 0);
      for (size_t i = static_cast<size_t>(stopAt); i < numbers.size(); ++i) EXPECT_GE(numbers[i], firstInSilence);
      const std::vector<uint8_t> codes = sim_.ReceivedCodes();
      const auto stop = std::find(codes.begin() + static_cast<std::ptrdiff_t>(receivedBefore), codes.end(), kCmdStop);
      ASSERT_NE(stop, codes.end());
      EXPECT_EQ(std::count(stop, codes.end(), kCmdMotion), 0);
      EXPECT_EQ(std::count(stop, codes.end(), kCmdMCode), 1);
    }
    EXPECT_EQ(LinkFaulted(), row.partial);
    EXPECT_TRUE(sim_.ProtocolErrors().empty());
    const int told = row.what == TSilent::None ? 0 : 1;
    EXPECT_EQ(silences_, told);  // once per silence
    EXPECT_EQ(answers_, told);   // and taken back
  }
}

// A board that never answers again: the GUI thread's calls stay short, the
// link calls the board gone past its bound and no sooner, a stop waits in
// the outbox, and the close is bounded.
TEST_F(LinkFailureTest, ABoardThatNeverAnswersIsGivenUpWithinTheBound) {
  const TRow rows[] = {
      {"all silent, time-outs", TSilent::All, TEnd::Hang, -1, 30, true, false},
      {"writes silent, hanging", TSilent::Writes, TEnd::Hang, -1, 200, true, false},
      {"all failing at once", TSilent::All, TEnd::IoError, -1, 0, true, false},
  };
  for (const TRow& row : rows) {
    if (!Connected) {
      // The board of the row before is plugged in again.
      tap_.Answer();
      StopFlag = false;
      HoldFlag = false;
      ASSERT_TRUE(USBOpen());
      SendSettings();
      worker_ = std::make_unique<TMyThread>(true);
      worker_->Start();
    }
    silences_ = 0;
    longestGui_ = {};
    SCOPED_TRACE(row.name);
    Clock::time_point silentAt{};
    Clock::time_point goneAt{};
    int calls = 0;
    Hooks.ProcessMessages = [&] {
      WatchBoardSilence();
      if (++calls == 30) {
        tap_.Silence(row.what, row.end, row.silentMs, row.timeoutMs);
        silentAt = Clock::now();
      }
      if (calls > 30 && calls % 25 == 0) Gui([] { ReadStatus(); });
      if (calls > 30 && goneAt == Clock::time_point{} && BoardGoneNow()) {
        goneAt = Clock::now();
        Gui([] { SendStop(); });
      }
    };
    EXPECT_FALSE(Produce(1000));
    EXPECT_LT(longestGui_, kGuiCallLimit);
    EXPECT_GE(goneAt - silentAt, std::chrono::milliseconds(kBoardGoneMs));
    EXPECT_LT(goneAt - silentAt, std::chrono::milliseconds(kBoardGoneMs + 1000));
    EXPECT_EQ(silences_, 1);
    EXPECT_GE(BlocksWaiting(), 1u);  // the stop, kept
    const int64_t packets = sim_.MotionPackets();
    Hooks.ProcessMessages = nullptr;
    const auto t0 = Clock::now();
    worker_->Terminate();
    EXPECT_TRUE(worker_->WaitFor(kCloseWaitMs));  // its transfer times out within it
    USBClose();
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(5 * kCloseWaitMs));
    EXPECT_FALSE(Connected);
    EXPECT_EQ(sim_.MotionPackets(), packets);
  }
}

}  // namespace
}  // namespace cnc::usblink_thread_test
