#include "portring.h"

#include <chrono>

#include "board.h"

namespace cnc {

TRingState RingState;

namespace {

std::mutex& RingMutex() {
  static std::mutex m;
  return m;
}

// Demonstration mode yields once per this many bytes (about 1 ms of motion).
constexpr int32_t kDemoBytesPerYield = 33;

// Adds the steps of one port byte: a step line at its active level is a
// step, counted up when the axis's direction line is at its active level.
void CountSteps(uint8_t b) {
  const uint8_t active = Ust.OutActive;
  int32_t* counters[3] = {&CountedSteps.X, &CountedSteps.Y, &CountedSteps.Z};
  for (int k = 0; k < 3; ++k) {
    if (!BitsEqual(b, active, k)) continue;
    *counters[k] += BitsEqual(b, active, k + 3) ? 1 : -1;
  }
}

// Commits the slot at WriteIdx, waiting while the ring is full. False when
// StopFlag ended the wait and nothing was committed. A handler run by the
// wait may clear the ring and lower StopFlag again before it returns (the
// key-jog stop does): the slot being committed was dropped with the ring
// then, and committing now would send whatever stale packet lies at slot 0.
bool CommitSlot() {
  const uint32_t clearsBefore = RingState.Clears;
  for (;;) {
    {
      TRingGuard guard;
      if (RingPut(Ring) >= 0) return true;
    }
    Hooks.ProcessMessages();
    if (StopFlag || RingState.Clears != clearsBefore) return false;
    SleepMs(2);
  }
}

void SetDir(int axis, double value, void (*backlash)()) {
  const int bit = axis + 2;
  const uint8_t before = PortByte & kDirectionBits;
  if (value > 0) {
    CopyBit(Ust.OutActive, bit, PortByte);
  } else if (value < 0) {
    CopyBitInverted(Ust.OutActive, bit, PortByte);
  }
  if ((PortByte & kDirectionBits) != before) backlash();
}

// Backlash: one step-free tick that carries the new direction line (a driver
// must find it settled at the step edge), then Round(backlash) extra steps
// in the new direction, each followed by twice the axis's minimum step
// period of idle ticks. Pulse generation takes up the play itself while the
// path goes on (pulse_engine.h); this burst is for callers that change a
// direction line on their own. A burst can span
// several packets, so a stop or a ring clear met while it waits for ring
// space ends it: what it went on writing would land in the emptied ring and
// the next flush would send those steps after the operator stopped.
void Backlash(int axis, double backlashSteps, int32_t minStepPeriod) {
  const int32_t n = Round(backlashSteps);
  const int64_t idleTicks = 2 * static_cast<int64_t>(minStepPeriod);
  const uint32_t clearsAtStart = RingState.Clears;
  auto stopped = [&] { return StopFlag || RingState.Clears != clearsAtStart; };
  if (n > 0) {
    StepsIdle();
    PutPort(PortByte);
  }
  for (int32_t i = 0; i < n && !stopped(); ++i) {
    StepActive(axis);
    PutPort(PortByte);
    StepsIdle();
    for (int64_t t = 0; t < idleTicks && !stopped(); ++t) PutPort(PortByte);
  }
}

}  // namespace

TRingGuard::TRingGuard() : lock_(RingMutex()) {}
TRingGuard::~TRingGuard() = default;

bool RingIsEmpty() {
  TRingGuard guard;
  return Ring.WriteIdx == Ring.ReadIdx;
}

int32_t RingWaiting() {
  TRingGuard guard;
  return (Ring.WriteIdx - Ring.ReadIdx + kRingSlots) % kRingSlots;
}

void PortIdle() { PortByte = Ust.OutIdle; }

void StepsIdle() {
  for (int k = 0; k < 3; ++k) CopyBitInverted(Ust.OutActive, k, PortByte);
}

void StepActive(int axis) {
  if (axis < 1 || axis > 3) return;
  CopyBit(Ust.OutActive, axis - 1, PortByte);
}

void SetDirections(const f3g& v) {
  SetDirX(v[1]);
  SetDirY(v[2]);
  SetDirZ(v[3]);
}

void SetDirX(double value) { SetDir(1, value, BacklashX); }
void SetDirY(double value) { SetDir(2, value, BacklashY); }
void SetDirZ(double value) { SetDir(3, value, BacklashZ); }

void BacklashX() { Backlash(1, Ust.Backlash.X, Ust.MinStepPeriod.X); }
void BacklashY() { Backlash(2, Ust.Backlash.Y, Ust.MinStepPeriod.Y); }
void BacklashZ() { Backlash(3, Ust.Backlash.Z, Ust.MinStepPeriod.Z); }

void PutPort(uint8_t b) {
  if (!Connected) {
    while (HoldFlag) {
      Hooks.ProcessMessages();
      if (StopFlag) return;
      SleepMs(2);
    }
    CountSteps(b);
    StatusBlock.SetBusy(true);
    PosSteps = CountedSteps;
    if (++DemoTick >= kDemoBytesPerYield) {
      DemoTick = 0;
      Hooks.ProcessMessages();
      SleepMs(1);
    }
    return;
  }
  if (SlotPos >= kBlockSize) {
    SlotPos = kFirstPortByte;
    if (!CommitSlot()) return;
    TFromHost& fresh = RingSlots[static_cast<size_t>(Ring.WriteIdx)];
    fresh[0] = kCmdMotion;
    fresh[1] = 0;
  }
  RingSlots[static_cast<size_t>(Ring.WriteIdx)][SlotPos] = b;
  ++SlotPos;
  CountSteps(b);
}

void RingFlush() {
  // Step lines (and the unused bits) go idle; the direction lines are kept:
  // they are the state the backlash rule compares the next move against, and
  // resetting them here would add backlash steps on moves that do not reverse.
  PortByte = static_cast<uint8_t>((PortByte & kDirectionBits) | (Ust.OutIdle & ~kDirectionBits));
  if (!Connected) {
    StatusBlock.SetBusy(false);
    return;
  }
  if (SlotPos <= kFirstPortByte) return;
  TFromHost& slot = RingSlots[static_cast<size_t>(Ring.WriteIdx)];
  for (size_t i = SlotPos; i < kBlockSize; ++i) slot[i] = PortByte;
  SlotPos = kFirstPortByte;
  CommitSlot();
}

uint32_t RingClearCount() { return RingState.Clears; }

void RingClear() {
  StopFlag = true;
  {
    TRingGuard guard;
    ++RingState.Clears;
    Ring.WriteIdx = 0;
    Ring.ReadIdx = 0;
  }
  SlotPos = kFirstPortByte;
  SleepMs(10);
}

TWorkerPass WorkerPass() {
  // The pass waits on its own transfers, wherever it runs.
  TOwnTransfers own;
  if (ReadStatus() <= 0) return TWorkerPass::NoStatus;
  // The link is held from the look at HoldFlag to the end of the packet's
  // transfer. Pause, hold and stop set HoldFlag before they send their
  // command through the link, so no packet ever follows such a command: a
  // packet that passed the look goes out first, one that did not never does.
  // A command the GUI left in the outbox behind a hung transfer goes out as
  // the guard takes the link, before the look.
  TLinkGuard link;
  if (HoldFlag) return TWorkerPass::Idle;
  // A command the board has not taken yet goes before the next packet, as
  // it would have had the board taken it.
  if (BlocksWaiting() != 0) return TWorkerPass::NotReady;
  uint32_t clears = 0;
  {
    // The ring lock only for the look at the indices and the copy: the GUI
    // thread fills, commits and clears the ring meanwhile and never waits
    // for a transfer.
    TRingGuard ring;
    if (Ring.WriteIdx == Ring.ReadIdx) return TWorkerPass::Idle;
    if (!StatusBlock.Load().CanTakePacket()) return TWorkerPass::NotReady;
    Link.OutBuf = RingSlots[static_cast<size_t>(Ring.ReadIdx)];
    clears = RingState.Clears;
  }
  Link.OutBuf[0] = kCmdMotion;
  Link.OutBuf[1] = 0;
  const int32_t r = USBWrite();
  if (r < 0) return TWorkerPass::Failed;  // not taken: the slot is sent again on the next pass
  TRingGuard ring;
  // A clear during the transfer emptied the ring: releasing the slot now
  // would undo the clear and send stale packets.
  if (clears == RingState.Clears) Ring.ReadIdx = RingNext(Ring.ReadIdx);
  return TWorkerPass::Sent;
}

TMyThread::TMyThread(bool createSuspended) {
  if (!createSuspended) Start();
}

TMyThread::~TMyThread() {
  Terminate();
  WaitFor();
}

void TMyThread::Start() {
  if (thread_.joinable() || flags_->Terminated) return;
  thread_ = std::thread([flags = flags_] { Execute(flags); });
}

void TMyThread::Terminate() { flags_->Terminated = true; }

void TMyThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

bool TMyThread::WaitFor(int32_t waitMs) {
  if (!thread_.joinable() || thread_.get_id() == std::this_thread::get_id()) return true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (!flags_->Ended && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!flags_->Ended) {
    thread_.detach();
    return false;
  }
  thread_.join();
  return true;
}

void TMyThread::Execute(const std::shared_ptr<TFlags>& flags) {
  while (!flags->Terminated) {
    SleepMs(2);
    if (WorkerPass() == TWorkerPass::Idle) SleepMs(1);
  }
  flags->Ended = true;
}

}  // namespace cnc
