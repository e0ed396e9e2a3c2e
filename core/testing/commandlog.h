// The board's command stream as tests read it: each OUT block decoded once
// into what it tells the board (its code and the fields the tests look at),
// and a recorder in front of the simulator that keeps every block in order
// with where the counters stood and whether the board was busy when it
// arrived. Tests compare these fields, never the byte offsets of a block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "boardsim.h"
#include "cncglobals.h"
#include "usbforward.h"

namespace cnc::testing {

struct TBoardCommand {
  uint8_t Code = 0;
  // An M code (kCmdMCode): the code, the spindle's PWM and its spin-up time.
  int MCode = 0;
  int Pwm = 0;
  int SpinUpS = 0;
  // A continue (kCmdContinue): its tick period and ramp.
  int Tick = 0;
  int Ramp = 0;
  // An axis move (kCmdAxisMove): the steps of this block and whether the Z
  // direction line asks for up.
  int Steps = 0;
  bool ZUp = false;
  // An RS-485 frame (kCmdRs485Frame): the frame's bytes.
  std::vector<uint8_t> Frame;
};

// Decodes one OUT block of `length` bytes (at least its code byte).
TBoardCommand DecodeCommand(const uint8_t* block, size_t length);

// Bytes as hexadecimal pairs separated by single blanks ("01 06 20 00").
std::string HexText(const uint8_t* bytes, size_t count);

// The simulator behind a recorder of every OUT block, motion packets too.
// The worker thread and the GUI thread both send: the log is locked.
class TCommandRecorder : public TSimulatorForward {
 public:
  struct TArrival {
    TBoardCommand Command;
    TPositionI At;      // the board's counters as the block arrived
    bool Busy = false;  // the board was still moving
  };

  explicit TCommandRecorder(TBoardSimulator& sim) : TSimulatorForward(sim) {}

  // Called with each arrival on the sending thread, before the board takes
  // the block.
  std::function<void(const TArrival&)> OnArrival;

  size_t Count() const;
  std::vector<TArrival> Since(size_t from) const;
  // The codes of the blocks from `from` on, motion packets included.
  std::vector<uint8_t> CodesSince(size_t from) const;
  // The same without motion packets.
  std::vector<uint8_t> CommandCodesSince(size_t from) const;
  // The arrivals from `from` on that are not motion packets.
  std::vector<TArrival> CommandsSince(size_t from) const;

  int ControlTransfer(TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override;

 private:
  mutable std::mutex mutex_;
  std::vector<TArrival> arrivals_;
};

}  // namespace cnc::testing
