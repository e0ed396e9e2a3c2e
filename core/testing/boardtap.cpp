/*
 * Implements the tap in front of the simulator. Silence stores, under one mutex, which transfers
 * are silent, until when and how they end. ControlTransfer reads that state: it fails at once with
 * an I/O error, or it waits in 1 ms slices on the condition variable until Answer clears the
 * silence, the silent period runs out, or the hang's own time-out passes. A transfer that gets
 * through is forwarded to the simulator. The partial-packet flag is used up by the next motion
 * write, and the read delay is an atomic that is read without the lock.
 */
#include "boardtap.h"

#include <thread>

#include "board.h"

namespace cnc::testing {

// done() is checked before the deadline on each pass, so a condition that holds exactly at the 20
// s mark still returns true.
bool WaitUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

void TBoardTap::Silence(TSilent what, TEnd end, int32_t silentMs, int32_t timeoutMs) {
  std::lock_guard lock(mutex_);
  silent_ = what;
  end_ = end;
  // A negative silentMs means silent until Answer; until_ is then only a placeholder. For example,
  // Silence(All, Hang, -1, 500) hangs every transfer until Answer, and each one gives up after 500
  // ms.
  forever_ = silentMs < 0;
  until_ = Clock::now() + std::chrono::milliseconds(silentMs < 0 ? 0 : silentMs);
  timeoutMs_ = timeoutMs;
}

void TBoardTap::Answer() {
  {
    std::lock_guard lock(mutex_);
    silent_ = TSilent::None;
  }
  // Waiters re-check SilentFor after they wake, so clearing silent_ under the lock before
  // notifying is what lets them through.
  answered_.notify_all();
}

void TBoardTap::PartialNextPacket() {
  std::lock_guard lock(mutex_);
  partialNext_ = true;
}

void TBoardTap::SetReadDelayMs(int32_t ms) { readDelayMs_ = ms; }

bool TBoardTap::SilentNow() const {
  std::lock_guard lock(mutex_);
  return SilentFor(false);
}

bool TBoardTap::SilentFor(bool in) const {
  // in marks a read: a Writes silence lets reads pass.
  if (silent_ == TSilent::None || (in && silent_ == TSilent::Writes)) return false;
  return forever_ || Clock::now() < until_;
}

int TBoardTap::ControlTransfer(TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                               uint8_t* data, uint16_t length, unsigned int timeoutMs) {
  const bool in = requestType == kInRequestType;
  bool partial = false;
  {
    std::unique_lock lock(mutex_);
    if (SilentFor(in)) {
      if (end_ == TEnd::IoError) {
        ++failed_;
        return kUsbErrorIo;
      }
      // The time-out counts from this transfer's start, not from the Silence call, and uses
      // timeoutMs_ rather than the caller's timeoutMs.
      const auto giveUp = Clock::now() + std::chrono::milliseconds(timeoutMs_);
      // Woken by Answer, or by the silence's own end, which the wait's
      // slices look at.
      while (SilentFor(in)) {
        if (Clock::now() >= giveUp) {
          ++failed_;
          return kUsbErrorTimeout;
        }
        answered_.wait_for(lock, std::chrono::milliseconds(1));
      }
    }
    // This is checked after any wait, so a motion write that hung and then went through still
    // takes the flag, and only one write takes it.
    if (!in && length > 0 && data[0] == kCmdMotion && partialNext_) {
      partialNext_ = false;
      partial = true;
    }
  }
  // The sleep happens outside the lock, so a delayed read does not hold up other threads'
  // transfers.
  if (in && readDelayMs_.load() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(readDelayMs_.load()));
  const int r = TSimulatorForward::ControlTransfer(h, requestType, request, value, index, data, length, timeoutMs);
  // The board gets the whole packet; only the reported count is halved (64 becomes 32). Error
  // codes (r <= 0) pass through unchanged.
  return partial && r > 0 ? r / 2 : r;
}

}  // namespace cnc::testing
