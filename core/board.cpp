#include "board.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "commonfuncs.h"
#include "portring.h"

namespace cnc {

namespace {

void RealSleep(int32_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::atomic<TSleepFn> g_sleep{RealSleep};

// Slice of the long waits: each slice processes messages and looks at StopFlag.
constexpr int32_t kWaitSliceMs = 10;

uint16_t Clamp16(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

int32_t MinStepPeriodOf(int axis) {
  switch (axis) {
    case 1: return Ust.MinStepPeriod.X;
    case 2: return Ust.MinStepPeriod.Y;
    default: return Ust.MinStepPeriod.Z;
  }
}

// Sends a block that carries nothing but its code (and zeros).
void SendPlain(uint8_t code) {
  TFromHost b;
  b[0] = code;
  SendBlock(b);
}

// Pause, continue and jog stop share one layout: the tick word and the low
// 16 bits of 32 ticks.
void SendTickBlock(uint8_t code) {
  TFromHost b;
  b[0] = code;
  b.PutU16(2, TickWord);
  b.PutU16(4, static_cast<uint16_t>(TickWord * 32u));
  SendBlock(b);
}

// Waits in slices that process messages until the board reports it is not
// busy, the link closes or StopFlag is set. The wait reads the status
// itself: the worker's last copy may have been read before the block waited
// for went out (a slow or late refresh), and would call a board idle that
// has only just begun to move. A failed read keeps it waiting.
void WaitNotBusy() {
  SleepMs(kWaitSliceMs);
  for (;;) {
    if (StopFlag || !Connected) return;
    if (ReadStatus() > 0 && !StatusBlock.Load().Busy()) return;
    Hooks.ProcessMessages();
    SleepMs(kWaitSliceMs);
  }
}

void SendKeyJogStopBlock() {
  TFromHost b;
  b[0] = kCmdKeyJogStop;
  b[1] = kCmdKeyJogStop;
  SendBlock(b);
}

}  // namespace

void SetSleepFunction(TSleepFn fn) { g_sleep = fn != nullptr ? fn : RealSleep; }
void SleepMs(int32_t ms) { g_sleep.load()(ms); }

// ---- Status block ---------------------------------------------------------------

int32_t TStatusBlock::StepCounter(int axis) const {
  const size_t at = 8 + 4 * static_cast<size_t>(std::clamp(axis, 1, 3) - 1);
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) v |= static_cast<uint32_t>(Bytes[at + k]) << (8 * k);
  return static_cast<int32_t>(v);
}

std::span<const uint8_t> TStatusBlock::Rs485Reply() const {
  const auto n = std::min<size_t>(RawReplyLen(), static_cast<size_t>(kMaxRs485Reply));
  return std::span<const uint8_t>(Bytes).subspan(kStatusReplyAt, n);
}

TStatusBlock TSharedStatus::Load() const {
  std::lock_guard lock(mutex_);
  return block_;
}

void TSharedStatus::Store(const TStatusBlock& s) {
  std::lock_guard lock(mutex_);
  block_ = s;
}

void TSharedStatus::SetBusy(bool busy) {
  std::lock_guard lock(mutex_);
  if (busy) {
    SetBit(block_.Bytes[0], kStatusBusyBit);
  } else {
    ClearBit(block_.Bytes[0], kStatusBusyBit);
  }
}

void TSharedStatus::SetInputs(uint8_t inputs) {
  std::lock_guard lock(mutex_);
  block_.Bytes[kStatusInputs] = inputs;
}

void TSharedStatus::Reset() {
  std::lock_guard lock(mutex_);
  block_ = TStatusBlock{};
}

TSharedStatus StatusBlock;

int32_t ReadStatus() {
  TStatusBlock s;
  const int32_t r = ReadStatusBlock(s.Bytes);
  if (r > 0) StatusBlock.Store(s);
  return r;
}

int32_t Rs485ReplyCount() {
  const int32_t r = ReadStatus();
  if (r < 0) return r;
  return std::min<int32_t>(StatusBlock.Load().RawReplyLen(), kMaxRs485Reply);
}

void WaitIdle() { WaitNotBusy(); }

bool BoardBusyNow() { return Connected && (ReadStatus() <= 0 || StatusBlock.Load().Busy()); }

// ---- Pieces ----------------------------------------------------------------------

uint8_t SingleStepPortByte(int axis, int32_t dir) {
  uint8_t b = Ust.OutIdle;
  if (axis < 1 || axis > 3) return b;
  CopyBit(Ust.OutActive, axis - 1, b);
  if (dir > 0) CopyBit(Ust.OutActive, axis + 2, b);
  return b;
}

uint8_t AxisMoveRatio(int axis, int32_t period) {
  if (period <= 0) return 0;  // no speed to compare with; never divide by it
  const int64_t ratio = static_cast<int64_t>(MinStepPeriodOf(axis)) * 100 / period;
  return static_cast<uint8_t>(std::clamp<int64_t>(ratio, 0, 255));
}

int32_t ClampSpindleSpeed(int32_t speedRpm) {
  if (Ust.Rpm.Max < Ust.Rpm.Min) return speedRpm;
  return std::clamp(speedRpm, Ust.Rpm.Min, Ust.Rpm.Max);
}

uint8_t SpindlePwmLevel(int32_t speedRpm) {
  int64_t p = 0;
  if (speedRpm >= Ust.Rpm.Max) {
    p = Ust.Pwm.Max;
  } else if (speedRpm <= Ust.Rpm.Min) {
    p = Ust.Pwm.Min;
  } else {
    // The slope multiplies the speed itself, not its distance from the minimum.
    p = std::min<int64_t>(Ust.Pwm.Min + static_cast<int64_t>(Round(speedRpm * Ust.PwmSlope)), 255);
  }
  // The board's output stage needs this correction to reach the asked level.
  if (p < 255) p = p > 45 ? p - 15 : p - p / 3;
  if (p > 220 && p < 250) p += 2;
  // The settings do not check the PWM pair; the level must fit its byte.
  return static_cast<uint8_t>(std::clamp<int64_t>(p, 0, 255));
}

uint16_t SpinUpSeconds(int32_t speedRpm) {
  const int64_t s = ClampSpindleSpeed(speedRpm);
  const int64_t span = static_cast<int64_t>(Ust.Rpm.Max) - Ust.Rpm.Min;
  // Equal speed limits give no span to scale by: wait the longest time.
  if (span <= 0) return Clamp16(Ust.SpinUpTime.Max);
  const int64_t timeSpan = static_cast<int64_t>(Ust.SpinUpTime.Max) - Ust.SpinUpTime.Min;
  const double scaled = static_cast<double>(timeSpan * s) / static_cast<double>(span);
  return Clamp16(Ust.SpinUpTime.Min + static_cast<int64_t>(Round(scaled)));
}

// ---- Senders ---------------------------------------------------------------------

void SendPause() {
  HoldFlag = true;
  SleepMs(100);
  SendTickBlock(kCmdPause);
}

void SendContinue() {
  SleepMs(100);
  SendTickBlock(kCmdContinue);
  StopFlag = false;
  HoldFlag = false;
}

void SendJogStop() {
  HoldFlag = true;
  SendTickBlock(kCmdJogStop);
  SleepMs(100);
  RingClear();
}

void SendStop() {
  HoldFlag = true;
  SleepMs(100);
  RingClear();
  SendPlain(kCmdStop);
}

void SendReset() {
  HoldFlag = true;
  SendPlain(kCmdReset);
}

void SendEnterManual() { SendPlain(kCmdEnterManual); }
void SendLeaveManual() { SendPlain(kCmdLeaveManual); }
void SendProbeTick() { SendPlain(kCmdProbeTick); }
void Rs485ReplyDone() { SendPlain(kCmdRs485ReplyDone); }

int32_t SendSettings() {
  TickWord = static_cast<uint16_t>(2u * TickUs);
  TFromHost b;
  b[0] = kCmdSettings;
  b.PutU16(2, TickWord);
  b[4] = Ust.OutActive;
  b[5] = Ust.OutIdle;
  b[6] = Ust.RelayActive;
  b[7] = Ust.RelayIdle;
  b[8] = Ust.InActive;
  b[9] = Ust.InIdle;
  b[10] = 0;
  // A period beyond the field is sent as the slowest it can carry, never
  // wrapped round to a faster one.
  b.PutU16(11, Clamp16(Ust.MinStepPeriod.X));
  b.PutU16(13, Clamp16(Ust.MinStepPeriod.Y));
  b.PutU16(15, Clamp16(Ust.MinStepPeriod.Z));
  return SendBlock(b);
}

void SendNudge(int axis, int32_t dir) {
  TFromHost b;
  b[0] = kCmdNudge;
  b[2] = SingleStepPortByte(axis, dir);
  b[3] = Ust.OutIdle;
  SendBlock(b);
}

void SendSingleStep(int axis, int32_t dir) {
  TFromHost b;
  b[0] = kCmdSingleStep;
  b[2] = SingleStepPortByte(axis, dir);
  SendBlock(b);
}

bool SendSetPosition(const TPositionI& p) {
  TFromHost b;
  b[0] = kCmdSetPosition;
  b[1] = kCmdSetPosition;
  b.PutI32(2, p.X);
  b.PutI32(6, p.Y);
  b.PutI32(10, p.Z);
  SendBlock(b);
  return true;
}

// The board runs one axis for a 16-bit step count from one command. Longer
// moves are cut into parts of at most 65535 steps, each sent once the board
// reports the previous one done. Period and ramp saturate at 16 bits: a
// truncated period would run the axis faster than asked.
void SendAxisMove(int axis, int32_t steps, int32_t period, int32_t ramp) {
  if (axis < 1 || axis > 3) return;
  int64_t remaining = steps < 0 ? -static_cast<int64_t>(steps) : steps;
  uint8_t ratio = 0;
  if (Hooks.ZCorrectionPanelVisible() || Hooks.FineModeDown()) {
    // The paused Z-correction panel and the Fine mouse mode turn a key jog
    // into a short, slow move.
    if (remaining > 10000) {
      period = 5000;
      ramp = 5000;
      remaining = std::max(0, Round(Ust.StepsPerMm.X / 10.0));
    }
  } else {
    ratio = AxisMoveRatio(axis, Clamp16(period));
  }
  const uint8_t port = SingleStepPortByte(axis, steps);
  do {
    const auto part = static_cast<uint16_t>(std::min<int64_t>(remaining, 0xFFFF));
    remaining -= part;
    {
      TFromHost b;
      b[0] = kCmdAxisMove;
      b[1] = kCmdAxisMove;
      b.PutU16(2, Clamp16(period));
      b.PutU16(4, Clamp16(ramp));
      b[6] = ratio;
      b[7] = port;
      b.PutU16(8, part);
      b[10] = 0;
      SendBlock(b);
    }
    if (remaining == 0 || !Connected) break;
    WaitNotBusy();
  } while (Connected && !StopFlag);
}

void StopKeyJog() {
  if (Hooks.WorkTabActive()) {
    SendKeyJogStopBlock();
    return;
  }
  StopFlag = true;
  RingClear();
  SendKeyJogStopBlock();
  StopFlag = false;
  SleepMs(100);
}

// Spindle or coolant command. The ring must be empty first, so the switch
// happens where the program has it and not while earlier moves still run.
// S outside the spindle's range is clamped before level and spin-up time are
// derived from it. The waits process messages, so pause and stop stay
// usable, and end on StopFlag; the command itself is still sent then, as a
// stop may be what switches the spindle off.
int32_t SendMCode(TGCommand block) {
  const bool coolant = BitTest(block.WordFlags, kWordCoolant);
  const uint8_t m = coolant ? block.CoolantM : block.SpindleM;
  const int32_t speed = ClampSpindleSpeed(block.S);
  const uint8_t pwm = SpindlePwmLevel(m == 5 ? 0 : speed);
  const uint16_t spinUpS = SpinUpSeconds(block.S);

  while (!StopFlag && !RingIsEmpty()) {
    Hooks.ProcessMessages();
    SleepMs(2);
  }
  SleepMs(100);

  TFromHost b;
  b[0] = kCmdMCode;
  b[1] = 0;
  b[2] = m;
  b[3] = pwm;
  b.PutU16(4, spinUpS);
  const int32_t result = SendBlock(b);
  SleepMs(5);
  WaitIdle();

  const bool spindleSent = m != block.CoolantM;
  const bool spindleCode = block.SpindleM >= 3 && block.SpindleM <= 5;
  if (spindleSent && spindleCode && spinUpS > 0) {
    Hooks.ProcessMessages();
    // Spin-up (or run-down) wait, in slices so that the window stays alive.
    for (int64_t waitedMs = 0; waitedMs < int64_t{spinUpS} * 1000 && !StopFlag; waitedMs += kWaitSliceMs) {
      SleepMs(kWaitSliceMs);
      Hooks.ProcessMessages();
    }
  }
  return result;
}

void SendRs485Frame(std::span<const uint8_t> frame, int32_t n) {
  const auto len = static_cast<size_t>(std::clamp<int64_t>(n, 0, std::min<int64_t>(254, frame.size())));
  TFromHost b;
  b[0] = kCmdRs485Frame;
  b[1] = static_cast<uint8_t>(len);
  std::copy_n(frame.begin(), len, b.Bytes.begin() + 2);
  SendBlock(b);
}

}  // namespace cnc
