// A tap in front of the simulated board that makes it fail the way a real
// board behind libusb fails: silent for every transfer or for writes only,
// each silent transfer hanging until the board answers again or until a
// time-out (libusb's 5 s, scaled down), or failing at once with an I/O
// error; a write the board takes only part of; every status read late.
//
// A silent transfer does nothing on the board unless the board answers
// again before its time-out, in which case it goes through then, as a
// libusb transfer does. Thread-safe: the worker, the courier and the test
// call it at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "usbforward.h"

namespace cnc::testing {

// Waits until done() holds, polling; false after 20 s, which only a test
// that has failed ever needs. For tests of threads.
bool WaitUntil(const std::function<bool()>& done);

class TBoardTap final : public TSimulatorForward {
 public:
  enum class TSilent { None, All, Writes };
  enum class TEnd {
    Hang,     // a silent transfer waits for the board's answer, up to the time-out
    IoError,  // a silent transfer fails at once
  };

  explicit TBoardTap(TBoardSimulator& sim) : TSimulatorForward(sim) {}

  // From now on the board is silent as `what` says, for silentMs (-1: until
  // Answer). A silent transfer ends as `end` says; a hanging one gives up
  // with libusb's time-out code after timeoutMs.
  void Silence(TSilent what, TEnd end, int32_t silentMs, int32_t timeoutMs);
  // The board answers again: hanging transfers go through now.
  void Answer();
  // The next motion packet reaches the board, but the transfer reports
  // only part of it written.
  void PartialNextPacket();
  // Every status read answers this late.
  void SetReadDelayMs(int32_t ms);

  bool SilentNow() const;
  // Transfers that ended in a failure (time-out or I/O error).
  int64_t FailedTransfers() const { return failed_.load(); }

  int ControlTransfer(TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override;

 private:
  using Clock = std::chrono::steady_clock;
  bool SilentFor(bool in) const;  // mutex_ held

  mutable std::mutex mutex_;
  std::condition_variable answered_;
  TSilent silent_ = TSilent::None;
  TEnd end_ = TEnd::Hang;
  Clock::time_point until_{};
  bool forever_ = false;
  int32_t timeoutMs_ = 0;
  bool partialNext_ = false;
  std::atomic<int32_t> readDelayMs_{0};
  std::atomic<int64_t> failed_{0};
};

}  // namespace cnc::testing
