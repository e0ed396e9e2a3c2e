#include "board.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boardsim.h"
#include "portring.h"

namespace cnc {
namespace {

using testing::TBoardSimulator;
using testing::TSimulatedBoardScope;

using testing::Hex;

// The block as golden hex for its first bytes; every later byte must be 0.
void ExpectBlock(const TFromHost& block, const std::string& golden, const std::string& name) {
  const std::vector<uint8_t> head = Hex(golden);
  EXPECT_EQ(std::vector<uint8_t>(block.Bytes.begin(), block.Bytes.begin() + static_cast<long>(head.size())), head)
      << name;
  for (size_t i = head.size(); i < block.Bytes.size(); ++i) ASSERT_EQ(block[i], 0) << name << " byte " << i;
}

TGCommand MBlock(uint8_t spindleM, int32_t s, uint8_t coolantM = 0) {
  TGCommand b;
  b.SpindleM = spindleM;
  b.CoolantM = coolantM;
  b.S = s;
  if (coolantM != 0) b.WordFlags = 1u << kWordCoolant;
  return b;
}

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::UseTestMachineSettings();
    ASSERT_TRUE(USBOpen());
  }
  TSimulatedBoardScope scope_;
  TBoardSimulator& sim_ = scope_.Board();
};

// Every command block the program sends, as the board receives it. The test
// machine: OutActive 0x2D, OutIdle 0xD2, minimum step periods 100/300/1000.
TEST_F(BoardTest, CommandBlocksByteForByte) {
  struct Case {
    const char* name;
    std::function<void()> send;
    const char* golden;
  };
  const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A, 0xEE};
  const Case cases[] = {
      {"settings", [] { SendSettings(); }, "08 00 40 00 2D D2 05 FA 93 64 00 64 00 2C 01 E8 03"},
      {"pause", [] { SendPause(); }, "02 00 40 00 00 08"},
      {"continue", [] { SendContinue(); }, "03 00 40 00 00 08"},
      {"jog stop", [] { SendJogStop(); }, "09 00 40 00 00 08"},
      {"stop", [] { SendStop(); }, "0E"},
      {"reset", [] { SendReset(); }, "12"},
      {"enter manual", [] { SendEnterManual(); }, "0F"},
      {"leave manual", [] { SendLeaveManual(); }, "10"},
      {"probe tick", [] { SendProbeTick(); }, "16"},
      {"reply done", [] { Rs485ReplyDone(); }, "14"},
      {"nudge X+", [] { SendNudge(1, 1); }, "06 00 DB D2"},
      {"nudge Y-", [] { SendNudge(2, 0); }, "06 00 D0 D2"},
      {"single step Z-", [] { SendSingleStep(3, -1); }, "15 00 D6"},
      {"set position", [] { SendSetPosition(TPositionI{1, -2, 70000}); },
       "0A 0A 01 00 00 00 FE FF FF FF 70 11 01 00"},
      {"axis move X-", [] { SendAxisMove(1, -30000, 400, 1500); }, "0B 0B 90 01 DC 05 19 D3 30 75"},
      {"axis move Z+", [] { SendAxisMove(3, 500, 4000, 0); }, "0B 0B A0 0F 00 00 19 F6 F4 01"},
      {"axis move period 0", [] { SendAxisMove(2, 10, 0, 0); }, "0B 0B 00 00 00 00 00 C0 0A"},
      {"axis move fast Y", [] { SendAxisMove(2, 1, 100, 0); }, "0B 0B 64 00 00 00 FF C0 01"},
      {"key jog stop", [] { StopKeyJog(); }, "0C 0C"},
      {"M3 S3000", [] { SendMCode(MBlock(3, 3000)); }, "05 00 03 C9 05 00"},
      {"M8", [] { SendMCode(MBlock(3, 3000, 8)); }, "05 00 08 C9 05 00"},
      {"rs485", [&] { SendRs485Frame(frame, 8); }, "13 08 01 03 00 00 00 01 84 0A"},
  };
  for (const Case& c : cases) {
    c.send();
    ASSERT_FALSE(sim_.Commands().empty()) << c.name;
    ExpectBlock(sim_.Commands().back().Block, c.golden, c.name);
    sim_.RunUntilIdle();  // axis moves end before the next command
    StopFlag = false;
    HoldFlag = false;
  }
  EXPECT_EQ(sim_.Commands().size(), std::size(cases));
  for (const std::string& e : sim_.ProtocolErrors()) ADD_FAILURE() << e;
}

TEST_F(BoardTest, SettingsSetTheTickWordFromTheTick) {
  TickWord = 0;
  TickUs = 32;
  EXPECT_EQ(SendSettings(), 256);
  EXPECT_EQ(TickWord, 64);
  EXPECT_EQ(sim_.TickWord(), 64);
}

TEST_F(BoardTest, SendersMakeTheirFlagChangesAndPauses) {
  struct Case {
    const char* name;
    std::function<void()> send;
    bool hold, stop;
    int64_t sleptMs;
  };
  const Case cases[] = {
      {"pause", [] { SendPause(); }, true, false, 100},
      {"continue", [] { SendContinue(); }, false, false, 100},
      {"jog stop", [] { SendJogStop(); }, true, true, 110},
      {"stop", [] { SendStop(); }, true, true, 110},
      {"reset", [] { SendReset(); }, true, false, 0},
      {"key jog stop off the Work tab", [] { StopKeyJog(); }, false, false, 110},
  };
  for (bool connected : {true, false}) {
    if (!connected) USBClose();
    for (const Case& c : cases) {
      StopFlag = c.name == std::string("continue");
      HoldFlag = c.name == std::string("continue");
      testing::ResetSleptMs();
      c.send();
      EXPECT_EQ(HoldFlag, c.hold) << c.name << connected;
      EXPECT_EQ(StopFlag, c.stop) << c.name << connected;
      EXPECT_EQ(testing::SleptMs(), c.sleptMs) << c.name << connected;
    }
  }
}

TEST_F(BoardTest, StopsEmptyTheRingFirst) {
  for (int i = 0; i < 3 * 254; ++i) PutPort(0xD2);
  ASSERT_FALSE(RingIsEmpty());
  SendStop();
  EXPECT_TRUE(RingIsEmpty());
  EXPECT_EQ(sim_.MotionPackets(), 0);
}

// Each pause of a sender, with the flags and the number of blocks the board
// had received when it began: what happens before and what after the
// transfer. A stop must clear the ring before the board hears of it, a
// continue must release the flags only after its block went out.
struct TSleepMark {
  int32_t ms;
  bool hold, stop;
  size_t sent;
  friend bool operator==(const TSleepMark&, const TSleepMark&) = default;
};
std::vector<TSleepMark> g_marks;
const TBoardSimulator* g_markedBoard = nullptr;
void MarkSleep(int32_t ms) { g_marks.push_back({ms, HoldFlag, StopFlag, g_markedBoard->Commands().size()}); }

TEST_F(BoardTest, SendersPauseAndChangeFlagsOnTheirSideOfTheTransfer) {
  struct Case {
    const char* name;
    std::function<void()> send;
    std::vector<TSleepMark> marks;
  };
  const Case cases[] = {
      {"pause", [] { SendPause(); }, {{100, true, false, 0}}},
      {"continue", [] { SendContinue(); }, {{100, true, true, 0}}},
      {"jog stop", [] { SendJogStop(); }, {{100, true, false, 1}, {10, true, true, 1}}},
      {"stop", [] { SendStop(); }, {{100, true, false, 0}, {10, true, true, 0}}},
      {"key jog stop off the Work tab", [] { StopKeyJog(); }, {{10, false, true, 0}, {100, false, false, 1}}},
      {"coolant", [] { SendMCode(MBlock(3, 3000, 8)); }, {{100, false, false, 0}, {5, false, false, 1}, {10, false, false, 1}}},
  };
  g_markedBoard = &sim_;
  SetSleepFunction(MarkSleep);
  for (const Case& c : cases) {
    StopFlag = c.name == std::string("continue");
    HoldFlag = c.name == std::string("continue");
    const size_t before = sim_.Commands().size();
    g_marks.clear();
    c.send();
    for (TSleepMark& m : g_marks) m.sent -= before;
    EXPECT_EQ(g_marks, c.marks) << c.name;
    EXPECT_EQ(sim_.Commands().size() - before, 1u) << c.name;
  }
  SetSleepFunction(testing::VirtualSleep);
}

TEST_F(BoardTest, KeyJogStopOnTheWorkTabOnlySendsTheCommand) {
  Hooks.WorkTabActive = [] { return true; };
  for (int i = 0; i < 300; ++i) PutPort(0xD2);
  StopKeyJog();
  EXPECT_FALSE(StopFlag);
  EXPECT_FALSE(RingIsEmpty());
  EXPECT_EQ(sim_.CommandCodes().back(), kCmdKeyJogStop);
}

TEST_F(BoardTest, SettingsCarryAStepPeriodBeyondSixteenBitsAsTheSlowest) {
  // 4 mm/min at 400 steps/mm: a period of 75000 half-microseconds.
  Ust.MinStepPeriod.Z = 75000;
  SendSettings();
  ASSERT_FALSE(sim_.Commands().empty());
  ExpectBlock(sim_.Commands().back().Block, "08 00 40 00 2D D2 05 FA 93 64 00 64 00 2C 01 FF FF", "slow Z");
}

TEST_F(BoardTest, StatusBlockIsParsedFromTheBoardsAnswer) {
  SendSettings();
  SendSetPosition(TPositionI{-5, 123456, 7});
  sim_.SetInputTriggered(7, true);  // left end switch
  ASSERT_EQ(ReadStatus(), 64);
  const TStatusBlock s = StatusBlock.Load();
  EXPECT_TRUE(s.CanTakePacket());
  EXPECT_FALSE(s.Busy());
  EXPECT_EQ(s.StepCounter(1), -5);
  EXPECT_EQ(s.StepCounter(2), 123456);
  EXPECT_EQ(s.StepCounter(3), 7);
  // Idle inputs 0x64; the left switch shows its active level 1 in bit 7.
  EXPECT_EQ(s.Inputs(), 0xE4);
  EXPECT_NE(s.Inputs(), Ust.InIdle);
}

TEST_F(BoardTest, FailedStatusReadKeepsThePreviousBlock) {
  SendSetPosition(TPositionI{1, 2, 3});
  ASSERT_GT(ReadStatus(), 0);
  sim_.RefuseTransfers(1, testing::kUsbErrorTimeout);
  SendSetPosition(TPositionI{9, 9, 9});
  EXPECT_EQ(sim_.Counters().X, 1);  // the refused block did nothing yet
  sim_.RefuseTransfers(1, testing::kUsbErrorTimeout, TBoardSimulator::TDirection::In);
  EXPECT_EQ(ReadStatus(), testing::kUsbErrorTimeout);
  EXPECT_EQ(StatusBlock.Load().StepCounter(3), 3);
  // The refused block stayed first in line and went out once the board
  // answered.
  ASSERT_GT(ReadStatus(), 0);
  EXPECT_EQ(StatusBlock.Load().StepCounter(3), 9);
  USBClose();
  EXPECT_EQ(ReadStatus(), -1);
  EXPECT_EQ(Rs485ReplyCount(), -1);
}

TEST_F(BoardTest, Rs485ReplyIsNeverReadPastTheStatusBlock) {
  sim_.SetRs485Responder([](const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> reply(frame);
    reply.push_back(0x55);
    return reply;
  });
  const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x01, 0x84, 0x0A};
  SendRs485Frame(frame, 8);
  ASSERT_EQ(Rs485ReplyCount(), 9);
  const TStatusBlock status = StatusBlock.Load();
  const auto reply = status.Rs485Reply();
  EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.end()), Hex("01 03 00 00 00 01 84 0A 55"));
  sim_.ForceReplyLength(200);  // a board claiming more than its block holds
  EXPECT_EQ(Rs485ReplyCount(), 41);
  EXPECT_EQ(StatusBlock.Load().Rs485Reply().size(), 41u);
  Rs485ReplyDone();
  EXPECT_EQ(Rs485ReplyCount(), 0);
}

TEST_F(BoardTest, WaitIdleEndsWhenTheBoardIsIdleOrOnStop) {
  sim_.SetStalled(true);
  ReadStatus();
  ASSERT_TRUE(StatusBlock.Load().Busy());
  int calls = 0;
  Hooks.ProcessMessages = [&] {
    ++calls;
    if (calls == 5) sim_.SetStalled(false);
    ReadStatus();  // the worker's part in this test
  };
  WaitIdle();
  EXPECT_EQ(calls, 5);
  EXPECT_EQ(testing::SleptMs(), 60);

  sim_.SetStalled(true);
  ReadStatus();
  calls = 0;
  Hooks.ProcessMessages = [&] {
    if (++calls == 3) StopFlag = true;
  };
  WaitIdle();
  EXPECT_EQ(calls, 3);

  USBClose();  // demonstration mode: one 10 ms sleep
  testing::ResetSleptMs();
  StopFlag = false;
  WaitIdle();
  EXPECT_EQ(testing::SleptMs(), 10);
}

// The worker's copy of the status was read before the move went out: it
// says idle. The wait and the busy test read the board themselves and see
// the move, so the next move is never sent over a running one.
TEST_F(BoardTest, WaitIdleAndTheBusyTestSeeAMoveSentAfterTheLastStatus) {
  SendSettings();
  ReadStatus();
  ASSERT_FALSE(StatusBlock.Load().Busy());
  SendAxisMove(3, 400, 2000, 0);  // 31 ticks a step: 49 status reads
  EXPECT_TRUE(BoardBusyNow());
  WaitIdle();
  EXPECT_EQ(sim_.Counters().Z, 400);
  EXPECT_FALSE(BoardBusyNow());
  SendAxisMove(3, -400, 2000, 0);
  WaitIdle();
  EXPECT_EQ(sim_.Counters().Z, 0);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());

  // A read that fails tells nothing: the board may be moving.
  sim_.RefuseTransfers(1, testing::kUsbErrorIo, TBoardSimulator::TDirection::In);
  EXPECT_TRUE(BoardBusyNow());
  EXPECT_FALSE(BoardBusyNow());
  USBClose();
  EXPECT_FALSE(BoardBusyNow());
}

TEST_F(BoardTest, FineModeTurnsAKeyJogIntoAShortSlowMove) {
  SendSettings();
  Hooks.FineModeDown = [] { return true; };
  SendAxisMove(2, 30000, 300, 1600);
  SendAxisMove(2, -10000, 300, 1600);
  Hooks.FineModeDown = [] { return false; };
  Hooks.ZCorrectionPanelVisible = [] { return true; };
  SendAxisMove(3, -30000, 1000, 1700);
  const auto moves = sim_.AxisMoves();
  ASSERT_EQ(moves.size(), 3u);
  struct Expect {
    uint16_t steps, period, ramp;
    uint8_t ratio;
    int dir;
  };
  const Expect expected[] = {{80, 5000, 5000, 0, 1}, {10000, 300, 1600, 0, -1}, {80, 5000, 5000, 0, -1}};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(moves[i].Steps, expected[i].steps) << i;
    EXPECT_EQ(moves[i].Period, expected[i].period) << i;
    EXPECT_EQ(moves[i].Ramp, expected[i].ramp) << i;
    EXPECT_EQ(moves[i].Ratio, expected[i].ratio) << i;
    EXPECT_EQ(moves[i].Dir, expected[i].dir) << i;
  }
}

// 100 mm at 800 steps/mm: the whole lift must travel, not 80000 mod 65536.
TEST_F(BoardTest, LongAxisMoveGoesOutInPartsAndTravelsTheWholeDistance) {
  SendSettings();
  Hooks.ProcessMessages = [this] { sim_.Advance(100000); };
  SendAxisMove(3, 80000, 1000, 1700);
  sim_.RunUntilIdle();
  const auto moves = sim_.AxisMoves();
  ASSERT_EQ(moves.size(), 2u);
  EXPECT_EQ(moves[0].Steps, 65535);
  EXPECT_EQ(moves[1].Steps, 80000 - 65535);
  EXPECT_EQ(sim_.Counters().Z, 80000);
  EXPECT_TRUE(sim_.ProtocolErrors().empty());  // each part sent after the last ended
}

TEST_F(BoardTest, StopDuringALongAxisMoveDropsTheRemainingParts) {
  SendSettings();
  Hooks.ProcessMessages = [] { SendStop(); };
  SendAxisMove(1, -200000, 100, 1500);
  EXPECT_EQ(sim_.AxisMoves().size(), 1u);
  EXPECT_EQ(sim_.CommandCodes().back(), kCmdStop);
}

TEST_F(BoardTest, SpindlePwmLevelWithTheBoardsCorrection) {
  struct Case {
    int32_t pwmMin, pwmMax, speed;
    uint8_t level;
  };
  const Case cases[] = {
      {100, 255, 3000, 201},  // 100 + Round(116.25) = 216, less 15
      {100, 255, 4000, 255},  // 100 + 155 capped at 255, kept
      {100, 255, 6000, 255},
      {100, 255, 1000, 85},
      {100, 255, 0, 85},
      {240, 255, 0, 227},  // 240 - 15 = 225, then + 2
      {30, 255, 0, 20},    // 30 - 30 div 3
      {100, 300, 9000, 255},
      {-50, 255, 0, 0},    // a level below 0 cannot be sent
  };
  for (const Case& c : cases) {
    Ust.Pwm = TLimits{c.pwmMin, c.pwmMax};
    EXPECT_EQ(SpindlePwmLevel(c.speed), c.level) << c.pwmMin << " " << c.speed;
  }
}

TEST_F(BoardTest, SpinUpTimeUsesTheSpeedClampedToTheSpindleRange) {
  struct Case {
    int32_t speed;
    uint16_t seconds;
  };
  // 2 + Round(4 x S / 4000) over 2000..6000 rpm.
  for (const Case c : {Case{3000, 5}, Case{6000, 8}, Case{1'000'000, 8}, Case{-5, 4}, Case{0, 4}}) {
    EXPECT_EQ(SpinUpSeconds(c.speed), c.seconds) << c.speed;
  }
  Ust.Rpm = TLimits{3000, 3000};  // no span: the longest wait
  EXPECT_EQ(SpinUpSeconds(3000), 6);
}

TEST_F(BoardTest, MCodeWaitsForTheSpinUpOnlyForTheSpindle) {
  struct Case {
    TGCommand block;
    uint8_t m, pwm;
    uint16_t spinUp;
    int64_t sleptMs;  // 100 before, 5 after, 10 in WaitIdle, then the spin-up
  };
  const Case cases[] = {
      {MBlock(3, 3000), 3, 201, 5, 115 + 5000},
      {MBlock(5, 3000), 5, 85, 5, 115 + 5000},
      {MBlock(3, 3000, 9), 9, 201, 5, 115},
      {MBlock(4, 99'000'000), 4, 255, 8, 115 + 8000},  // wild S: clamped, not hours
  };
  for (const Case& c : cases) {
    testing::ResetSleptMs();
    EXPECT_EQ(SendMCode(c.block), 256);
    const auto m = sim_.MCodes().back();
    EXPECT_EQ(m.M, c.m);
    EXPECT_EQ(m.Pwm, c.pwm) << int{c.m};
    EXPECT_EQ(m.SpinUpS, c.spinUp) << int{c.m};
    EXPECT_EQ(testing::SleptMs(), c.sleptMs) << int{c.m};
  }
}

// A pause during the wait for an empty ring used to hang the program: the
// wait now keeps the window alive, and a stop ends it and the spin-up wait.
TEST_F(BoardTest, MCodeWaitsProcessMessagesAndEndOnStop) {
  for (int i = 0; i < 300; ++i) PutPort(0xD2);
  RingFlush();
  HoldFlag = true;  // paused: the worker would not drain the ring
  int calls = 0;
  Hooks.ProcessMessages = [&] {
    if (++calls == 10) SendStop();
  };
  SendMCode(MBlock(3, 6000));
  EXPECT_EQ(calls, 11);  // ten in the ring wait, one before the spin-up
  EXPECT_EQ(sim_.MCodes().size(), 1u);  // the switch itself still goes out
  EXPECT_LT(testing::SleptMs(), 1000);  // no 8 s spin-up after the stop
}

TEST_F(BoardTest, DemonstrationModeSendsNothingButKeepsTheTiming) {
  USBClose();
  SendSettings();
  SendAxisMove(3, 200000, 1000, 1700);
  EXPECT_EQ(SendMCode(MBlock(3, 3000)), -1);
  EXPECT_EQ(testing::SleptMs(), 115 + 5000);
  EXPECT_TRUE(sim_.Commands().empty());
  EXPECT_EQ(TickWord, 64);
}

}  // namespace
}  // namespace cnc
