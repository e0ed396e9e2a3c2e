/*
 * Decodes OUT blocks into the few fields the tests compare, renders bytes as hex text, and records
 * transfers. Every non-empty OUT block is decoded, stamped with the board's counters and busy flag
 * before the simulator takes it, passed to OnArrival, then appended to the log under the lock.
 * Readers get copies of a slice taken under that same lock, so a test thread never sees the log
 * while it is being changed.
 */
#include "commandlog.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "board.h"
#include "usblink.h"

namespace cnc::testing {

namespace {

// Reads a little-endian 16-bit value. Bytes 0x34 0x12 at `at` give 0x1234 = 4660. It returns 0
// when the second byte would fall past the block.
int U16At(const uint8_t* block, size_t length, size_t at) {
  if (at + 1 >= length) return 0;
  return block[at] | (block[at + 1] << 8);
}

// The Z direction line of a single-step port byte.
constexpr uint8_t kZDirectionBit = 0x20;

}  // namespace

TBoardCommand DecodeCommand(const uint8_t* block, size_t length) {
  TBoardCommand c;
  if (length == 0) return c;
  c.Code = block[0];
  // Offsets past the end read as 0, so a short block decodes with zero fields instead of reading
  // past its end.
  const auto byte = [&](size_t at) { return at < length ? int{block[at]} : 0; };
  switch (c.Code) {
    case kCmdMCode:
      c.MCode = byte(2);
      c.Pwm = byte(3);
      c.SpinUpS = U16At(block, length, 4);
      break;
    case kCmdContinue:
      c.Tick = U16At(block, length, 2);
      c.Ramp = U16At(block, length, 4);
      break;
    case kCmdAxisMove:
      c.ZUp = (byte(7) & kZDirectionBit) != 0;
      c.Steps = U16At(block, length, 8);
      break;
    case kCmdRs485Frame: {
      // The length byte comes from the sender: never past the block.
      const size_t n = std::min<size_t>(byte(1), length > 2 ? length - 2 : 0);
      c.Frame.assign(block + 2, block + 2 + n);
      break;
    }
    default:
      break;
  }
  return c;
}

std::string HexText(const uint8_t* bytes, size_t count) {
  std::string s;
  // Two hex digits plus the terminator.
  char buf[4];
  for (size_t i = 0; i < count; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", bytes[i]);
    // A blank goes between pairs only, never at either end.
    if (i > 0) s += ' ';
    s += buf;
  }
  return s;
}

size_t TCommandRecorder::Count() const {
  std::lock_guard lock(mutex_);
  return arrivals_.size();
}

std::vector<TCommandRecorder::TArrival> TCommandRecorder::Since(size_t from) const {
  std::lock_guard lock(mutex_);
  // A `from` past the end is clamped, which gives an empty result instead of an invalid iterator.
  return {arrivals_.begin() + static_cast<std::ptrdiff_t>(std::min(from, arrivals_.size())), arrivals_.end()};
}

std::vector<uint8_t> TCommandRecorder::CodesSince(size_t from) const {
  std::vector<uint8_t> codes;
  for (const TArrival& a : Since(from)) codes.push_back(a.Command.Code);
  return codes;
}

std::vector<TCommandRecorder::TArrival> TCommandRecorder::CommandsSince(size_t from) const {
  std::vector<TArrival> out;
  // Since returns a copy, so moving its elements out leaves the log untouched.
  for (TArrival& a : Since(from))
    if (a.Command.Code != kCmdMotion) out.push_back(std::move(a));
  return out;
}

std::vector<uint8_t> TCommandRecorder::CommandCodesSince(size_t from) const {
  std::vector<uint8_t> codes;
  for (const TArrival& a : CommandsSince(from)) codes.push_back(a.Command.Code);
  return codes;
}

int TCommandRecorder::ControlTransfer(TUsbHandle* h, uint8_t requestType, uint8_t request, uint16_t value,
                                      uint16_t index, uint8_t* data, uint16_t length, unsigned int timeoutMs) {
  if (requestType == kOutRequestType && length > 0) {
    // The counters and Busy are read before the simulator takes the block, so they show the board
    // as the block found it. IN transfers and empty blocks are not recorded.
    const TArrival a{DecodeCommand(data, length), sim_.Counters(), sim_.Status().Busy()};
    // This is called before the lock is taken, so the callback may call Count or Since without
    // deadlocking on the non-recursive mutex.
    if (OnArrival) OnArrival(a);
    std::lock_guard lock(mutex_);
    arrivals_.push_back(a);
  }
  return sim_.ControlTransfer(h, requestType, request, value, index, data, length, timeoutMs);
}

}  // namespace cnc::testing
