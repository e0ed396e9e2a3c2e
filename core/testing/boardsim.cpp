/*
 * Stands in for both the USB library and the controller board: every state field lives behind one
 * mutex, the set-up methods only store fault and behaviour settings, and the inspection methods
 * copy state out. ControlTransfer is where traffic meets the board. An OUT block of kBlockSize
 * goes to Receive, which either queues a motion packet or executes a command at once. A status
 * read first lets up to ticksPerRead_ ticks pass and then builds the status block. Tick replays
 * queued port bytes one per tick, checks step and direction timing, and moves the step counters;
 * InputByte derives the input lines from those counters. TSimulatedBoardScope installs the
 * simulator and VirtualSleep for one test.
 */
#include "boardsim.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "commonfuncs.h"
#include "portring.h"
#include "spindle.h"

namespace cnc::testing {

namespace {

// Little-endian: the byte at `at` is the low half, so bytes 0x40 0x00 give 64.
uint16_t U16(const TFromHost& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

// Four little-endian bytes read back as two's complement: FF FF FF FF gives -1.
int32_t I32(const TFromHost& b, size_t at) {
  uint32_t v = 0;
  for (size_t k = 0; k < 4; ++k) v |= static_cast<uint32_t>(b[at + k]) << (8 * k);
  return static_cast<int32_t>(v);
}

// A board counts runaway programs as a fault of the test, not a hang.
constexpr int64_t kIdleTickBound = 200'000'000;

// Shared by every simulator and by both sleep functions; atomic because a worker thread may sleep
// while the test reads SleptMs.
std::atomic<int64_t> g_sleptMs{0};

}  // namespace

// The default TBusDevice carries the board's vendor and product ids, so a new simulator has
// exactly one board to find.
TBoardSimulator::TBoardSimulator() : bus_{TBusDevice{}} {}

// ---- Set-up ------------------------------------------------------------------

void TBoardSimulator::SetBus(std::vector<TBusDevice> devices) {
  std::lock_guard lock(mutex_);
  bus_ = std::move(devices);
}
void TBoardSimulator::SetStrings(std::string manufacturer, std::string product) {
  std::lock_guard lock(mutex_);
  manufacturer_ = std::move(manufacturer);
  product_ = std::move(product);
}
void TBoardSimulator::FailStrings(bool fail) {
  std::lock_guard lock(mutex_);
  failStrings_ = fail;
}
void TBoardSimulator::SetKernelDriverActive(int answer) {
  std::lock_guard lock(mutex_);
  kernelDriverAnswer_ = answer;
}
void TBoardSimulator::FailInit(int code) {
  std::lock_guard lock(mutex_);
  failInit_ = code;
}
void TBoardSimulator::FailDeviceList(int code) {
  std::lock_guard lock(mutex_);
  failList_ = code;
}
void TBoardSimulator::FailOpen(int code) {
  std::lock_guard lock(mutex_);
  failOpen_ = code;
}
void TBoardSimulator::FailClaim(int code, int times) {
  std::lock_guard lock(mutex_);
  failClaim_ = code;
  failClaimTimes_ = times;
}
void TBoardSimulator::Disconnect() {
  std::lock_guard lock(mutex_);
  unplugged_ = true;
}
void TBoardSimulator::SetStalled(bool stalled) {
  std::lock_guard lock(mutex_);
  stalled_ = stalled;
}
void TBoardSimulator::RefuseTransfers(int count, int code, TDirection direction) {
  std::lock_guard lock(mutex_);
  refuseCount_ = count;
  refuseCode_ = code;
  refuseDir_ = direction;
}
void TBoardSimulator::SetTicksPerStatusRead(int32_t ticks) {
  std::lock_guard lock(mutex_);
  // Negative values become 0, and then status reads let no time pass: only Advance and
  // RunUntilIdle move the board.
  ticksPerRead_ = std::max(0, ticks);
}
void TBoardSimulator::SetPacketCapacity(int32_t packets) {
  std::lock_guard lock(mutex_);
  // At least 1, because a board is ready only while the queue holds fewer than capacity_ packets;
  // a capacity of 0 would never be ready and would reject every packet.
  capacity_ = std::max(1, packets);
}
void TBoardSimulator::SetInputTriggered(int bit, bool triggered) {
  std::lock_guard lock(mutex_);
  if (triggered) {
    // The forced bits become the starting mask in InputByte; the probe and end switches are ORed
    // in after them.
    forcedInputs_ = static_cast<uint8_t>(forcedInputs_ | (1u << bit));
  } else {
    forcedInputs_ = static_cast<uint8_t>(forcedInputs_ & ~(1u << bit));
  }
}
void TBoardSimulator::SetProbeAtZ(int32_t zSteps) {
  std::lock_guard lock(mutex_);
  probeSet_ = true;
  probeZ_ = zSteps;
}
void TBoardSimulator::ClearProbe() {
  std::lock_guard lock(mutex_);
  probeSet_ = false;
}
void TBoardSimulator::SetEndSwitch(int bit, int axis, int32_t limitSteps, bool positiveSide) {
  std::lock_guard lock(mutex_);
  // Triggers only accumulate; several may share one bit, and any one of them beyond its limit
  // triggers that bit.
  triggers_.push_back(TTrigger{bit, axis, limitSteps, positiveSide});
}
void TBoardSimulator::SetRs485Responder(
    std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}
// Stays in force until a kCmdRs485ReplyDone command resets it to -1.
void TBoardSimulator::ForceReplyLength(uint8_t length) {
  std::lock_guard lock(mutex_);
  forcedReplyLen_ = length;
}
void TBoardSimulator::SetOutTransferHook(std::function<void(const uint8_t*)> hook) {
  std::lock_guard lock(mutex_);
  outHook_ = std::move(hook);
}
void TBoardSimulator::SetInTransferHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  inHook_ = std::move(hook);
}
std::vector<uint8_t> TBoardSimulator::ReceivedCodes() const {
  std::lock_guard lock(mutex_);
  return receivedCodes_;
}
void TBoardSimulator::RecordPortBytes(bool on) {
  std::lock_guard lock(mutex_);
  recordBytes_ = on;
}

// ---- Time ----------------------------------------------------------------------

void TBoardSimulator::Advance(int64_t ticks) {
  std::lock_guard lock(mutex_);
  // An axis move runs even while paused, but the packet stream runs only when not paused; a
  // stalled board runs nothing, and the loop ends early once the board is idle.
  for (int64_t i = 0; i < ticks && !stalled_ && (move_.Remaining > 0 || (!paused_ && BusyNow())); ++i) Tick();
}

void TBoardSimulator::RunUntilIdle() {
  std::lock_guard lock(mutex_);
  for (int64_t i = 0; !stalled_ && (move_.Remaining > 0 || (!paused_ && BusyNow())); ++i) {
    // When the bound is hit, an error is recorded and the remaining work stays queued.
    if (i >= kIdleTickBound) {
      Error("RunUntilIdle: no end in sight");
      return;
    }
    Tick();
  }
}

bool TBoardSimulator::BusyNow() const {
  // currentPos_ starts at kBlockSize - 2, which is current_.size(), so a fresh board counts as
  // idle.
  return !queue_.empty() || currentPos_ < current_.size() || move_.Remaining > 0;
}

void TBoardSimulator::StepAxis(int axis, int dir) {
  // Axis 0, which the step-byte parser leaves on a bad byte, is ignored here: the error is
  // recorded but nothing moves.
  if (axis < 1 || axis > 3) return;
  counters_[static_cast<size_t>(axis - 1)] += dir;
}

// A pause holds the packet stream only: the board's own axis moves (the
// lifts and descents of the pause panel) still run.
// One port-byte time: an axis move runs first; otherwise the next byte of the
// packet stream is put on the port and its active step lines are counted.
void TBoardSimulator::Tick() {
  // TickAcc counts ticks between steps: with TicksPerStep 3, ticks 1 and 2 only count and tick 3
  // steps and resets. The return means no packet byte is replayed in a tick used by an axis move.
  if (move_.Remaining > 0) {
    if (++move_.TickAcc >= move_.TicksPerStep) {
      move_.TickAcc = 0;
      StepAxis(move_.Axis, move_.Dir);
      --move_.Remaining;
    }
    return;
  }
  if (currentPos_ >= current_.size()) {
    // An empty queue leaves lastPort_ alone, so the next packet's first byte is checked against
    // the last byte replayed.
    if (queue_.empty()) return;
    current_ = queue_.front();
    queue_.pop_front();
    currentPos_ = 0;
  }
  const uint8_t b = current_[currentPos_++];
  // Counts replayed bytes only; axis-move ticks are not included.
  ++ticks_;
  if (recordBytes_) replayed_.push_back(b);
  for (int k = 0; k < 3; ++k) {
    // Bits 0..2 are the X, Y and Z step lines and bits 3..5 their direction lines. A line is
    // active when its bit equals outActive_'s bit: with 0x2D, bit 1 is 0, so Y steps when port bit
    // 1 is 0.
    const bool step = BitTest(b, k) == BitTest(outActive_, k);
    // A driver latches the direction at the step edge: a line that changes
    // in the step's own tick may or may not count, and a step line active
    // in two bytes in a row is one long pulse, not two steps. The bytes are
    // next to each other on the port even when the board ran dry between
    // two packets: the lines keep the last byte meanwhile.
    if (step && havePort_ && BitTest(b, k + 3) != BitTest(lastPort_, k + 3)) {
      Error("axis " + std::to_string(k + 1) + " stepped in the tick its direction changed (tick " +
            std::to_string(ticks_ - 1) + ")");
    }
    // Some opto-isolated drivers count the trailing edge of the pulse: a
    // direction line that changes as the pulse ends may count that step
    // the other way.
    if (!step && havePort_ && !BitsEqual(b, lastPort_, k + 3) && BitsEqual(lastPort_, outActive_, k)) {
      Error("axis " + std::to_string(k + 1) + " changed direction in the tick after its step (tick " +
            std::to_string(ticks_ - 1) + ")");
    }
    // A step whose line was already active in the previous byte belongs to the same pulse.
    if (step && havePort_ && BitTest(lastPort_, k) == BitTest(outActive_, k)) {
      Error("axis " + std::to_string(k + 1) + " stepped in two adjacent ticks (tick " + std::to_string(ticks_ - 1) +
            ")");
    }
    // The step counts +1 when its direction line is at its active level, otherwise -1.
    if (step) StepAxis(k + 1, BitTest(b, k + 3) == BitTest(outActive_, k + 3) ? 1 : -1);
  }
  // lastPort_ is updated only after the checks, so every check compares against the previous byte.
  lastPort_ = b;
  havePort_ = true;
}

void TBoardSimulator::StopMotion() {
  // Putting currentPos_ at the end abandons the packet being replayed; lastPort_ stays, so the
  // next byte is still checked against it.
  queue_.clear();
  currentPos_ = current_.size();
  move_ = TMove{};
}

void TBoardSimulator::Error(std::string what) {
  // A systematic fault repeats on every tick; the first ones tell the story.
  constexpr size_t kMaxErrorsKept = 1000;
  // Errors beyond the first 1000 are dropped without a count.
  if (errors_.size() < kMaxErrorsKept) errors_.push_back(std::move(what));
}

// ---- Commands --------------------------------------------------------------------

void TBoardSimulator::Receive(const TFromHost& b) {
  const uint8_t code = b[0];
  // Every code is kept here, motion packets included; commands_ below leaves motion packets out.
  receivedCodes_.push_back(code);
  if (code == kCmdMotion) {
    if (b[1] != 0) Error("motion packet with byte 1 not 0");
    // A rejected packet is not counted in packets_, but its code stays in receivedCodes_.
    if (static_cast<int32_t>(queue_.size()) >= capacity_) {
      Error("motion packet sent while the board could not take it");
      return;
    }
    TPacket p{};
    // The payload is the bytes after the two-byte header: kBlockSize - 2 port bytes, one per tick.
    std::copy(b.Bytes.begin() + 2, b.Bytes.end(), p.begin());
    queue_.push_back(p);
    ++packets_;
    return;
  }
  commands_.push_back(TReceivedBlock{b});
  // The axis of a single-step port byte: the one step line at its active level.
  auto stepAxis = [&](uint8_t port, int& axis, int& dir) {
    // The lambda yields axis 0 after recording an error when a byte has no active step line or
    // more than one; the direction comes from the direction line of the single axis it found.
    axis = 0;
    for (int k = 0; k < 3; ++k) {
      if (BitTest(port, k) != BitTest(outActive_, k)) continue;
      if (axis != 0) {
        Error("single-step port byte with more than one step line active");
        axis = 0;
        return;
      }
      axis = k + 1;
      dir = BitTest(port, k + 3) == BitTest(outActive_, k + 3) ? 1 : -1;
    }
    if (axis == 0) Error("single-step port byte without an active step line");
  };
  switch (code) {
    case kCmdPause:
      paused_ = true;
      break;
    case kCmdContinue:
      paused_ = false;
      break;
    case kCmdMCode:
      // Byte 2 is the M number, byte 3 the PWM value, and bytes 4..5 the little-endian spin-up
      // seconds.
      mcodes_.push_back(TMCode{b[2], b[3], U16(b, 4)});
      break;
    case kCmdNudge:
    case kCmdSingleStep: {
      int axis = 0, dir = 0;
      stepAxis(b[2], axis, dir);
      StepAxis(axis, dir);
      break;
    }
    case kCmdSettings:
      // Tick word at 2..3, output active and idle levels at 4 and 5, input active and idle levels
      // at 8 and 9, and three minimum step periods at 11..16. The periods are only stored.
      tickWord_ = U16(b, 2);
      outActive_ = b[4];
      outIdle_ = b[5];
      inActive_ = b[8];
      inIdle_ = b[9];
      for (size_t k = 0; k < 3; ++k) minStepPeriod_[k] = U16(b, 11 + 2 * k);
      break;
    case kCmdJogStop:
    case kCmdStop:
      StopMotion();
      break;
    case kCmdSetPosition:
      // The counters are overwritten even when the sub-byte is wrong; the error is only recorded.
      if (b[1] != kCmdSetPosition) Error("set position without its sub-byte");
      for (size_t k = 0; k < 3; ++k) counters_[k] = I32(b, 2 + 4 * k);
      break;
    case kCmdAxisMove: {
      if (b[1] != kCmdAxisMove) Error("axis move without its sub-byte");
      TAxisMove m;
      stepAxis(b[7], m.Axis, m.Dir);
      m.Period = U16(b, 2);
      m.Ramp = U16(b, 4);
      m.Ratio = b[6];
      m.Steps = U16(b, 8);
      axisMoves_.push_back(m);
      // The new move replaces the running one after the error is recorded.
      if (move_.Remaining > 0) Error("axis move sent while another one runs");
      // The period is divided by the tick word, which falls back to 64 before any settings arrive:
      // period 640 gives 10 ticks per step, and period 30 gives 0, which is raised to 1.
      const int64_t tickWord = tickWord_ != 0 ? tickWord_ : 64;
      move_ = TMove{m.Axis, m.Dir, m.Steps, std::max<int64_t>(1, m.Period / tickWord), 0};
      break;
    }
    case kCmdKeyJogStop:
      if (b[1] != kCmdKeyJogStop) Error("key-jog stop without its sub-byte");
      // Cancels only the axis move; queued packets keep replaying, unlike kCmdJogStop and
      // kCmdStop.
      move_ = TMove{};
      break;
    case kCmdEnterManual:
      manual_ = true;
      break;
    case kCmdLeaveManual:
      manual_ = false;
      break;
    case kCmdReset:
      StopMotion();
      paused_ = false;
      // A reset board drives every output line at its idle level: a step
      // line a stop left active ends here, not at the next program's first
      // direction change.
      if (havePort_) lastPort_ = outIdle_;
      break;
    case kCmdRs485Frame: {
      // The length byte is capped at 254. The responder runs under the board's lock, and each
      // frame replaces the previous reply.
      const size_t n = std::min<size_t>(b[1], 254);
      std::vector<uint8_t> frame(b.Bytes.begin() + 2, b.Bytes.begin() + 2 + static_cast<std::ptrdiff_t>(n));
      frames_.push_back(frame);
      reply_ = responder_ ? responder_(frame) : std::vector<uint8_t>{};
      break;
    }
    case kCmdRs485ReplyDone:
      reply_.clear();
      // Ending a reply also clears any forced reply length.
      forcedReplyLen_ = -1;
      break;
    case kCmdProbeTick:
      // Recorded in commands_ only; the board does nothing else with it.
      break;
    default:
      Error("unknown command code " + std::to_string(code));
  }
}

uint8_t TBoardSimulator::InputByte() const {
  uint8_t triggered = forcedInputs_;
  // The probe is input bit 2 (0x04).
  if (probeSet_ && counters_[2] <= probeZ_) triggered = static_cast<uint8_t>(triggered | 0x04);
  for (const TTrigger& t : triggers_) {
    // The axis is clamped to 1..3, so an out-of-range axis reads the X or Z counter.
    const int32_t c = counters_[static_cast<size_t>(std::clamp(t.Axis, 1, 3) - 1)];
    // A counter exactly at the limit triggers neither side.
    if (t.Above ? c > t.Limit : c < t.Limit) triggered = static_cast<uint8_t>(triggered | (1u << t.Bit));
  }
  // A triggered input shows its active level; the others their idle level.
  return static_cast<uint8_t>((inIdle_ & ~triggered) | (inActive_ & triggered));
}

TStatusBlock TBoardSimulator::BuildStatus() const {
  TStatusBlock s;
  // A stalled board reports not ready and busy whatever its queue holds.
  const bool ready = !stalled_ && static_cast<int32_t>(queue_.size()) < capacity_;
  const bool busy = stalled_ || BusyNow();
  // Bit 0 is ready and bit 1 is busy.
  s.Bytes[0] = static_cast<uint8_t>((ready ? 1u : 0u) | (busy ? 2u : 0u));
  s.Bytes[kStatusInputs] = InputByte();
  for (size_t k = 0; k < 3; ++k) {
    const auto u = static_cast<uint32_t>(counters_[k]);
    // Each counter is written as four little-endian two's-complement bytes at 8..11, 12..15 and
    // 16..19.
    for (size_t i = 0; i < 4; ++i) s.Bytes[8 + 4 * k + i] = static_cast<uint8_t>(u >> (8 * i));
  }
  const size_t n = std::min<size_t>(reply_.size(), static_cast<size_t>(kMaxRs485Reply));
  // A forced length overrides the real one, but only the first n real reply bytes are copied.
  s.Bytes[kStatusReplyLen] = static_cast<uint8_t>(forcedReplyLen_ >= 0 ? forcedReplyLen_ : static_cast<int>(n));
  std::copy_n(reply_.begin(), n, s.Bytes.begin() + kStatusReplyAt);
  return s;
}

// ---- Inspection ----------------------------------------------------------------------

TPositionI TBoardSimulator::Counters() const {
  std::lock_guard lock(mutex_);
  return TPositionI{counters_[0], counters_[1], counters_[2]};
}
TStatusBlock TBoardSimulator::Status() const {
  std::lock_guard lock(mutex_);
  return BuildStatus();
}
std::vector<TReceivedBlock> TBoardSimulator::Commands() const {
  std::lock_guard lock(mutex_);
  return commands_;
}
std::vector<uint8_t> TBoardSimulator::CommandCodes() const {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t> codes;
  for (const auto& c : commands_) codes.push_back(c.Block[0]);
  return codes;
}
int64_t TBoardSimulator::MotionPackets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}
int64_t TBoardSimulator::TicksReplayed() const {
  std::lock_guard lock(mutex_);
  return ticks_;
}
std::vector<uint8_t> TBoardSimulator::ReplayedBytes() const {
  std::lock_guard lock(mutex_);
  return replayed_;
}
std::vector<std::vector<uint8_t>> TBoardSimulator::Rs485Frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}
std::vector<std::string> TBoardSimulator::ProtocolErrors() const {
  std::lock_guard lock(mutex_);
  return errors_;
}
int TBoardSimulator::HandleMisuse() const {
  std::lock_guard lock(mutex_);
  return misuse_;
}
bool TBoardSimulator::IsOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}
bool TBoardSimulator::Claimed() const {
  std::lock_guard lock(mutex_);
  return claimed_;
}
bool TBoardSimulator::Paused() const {
  std::lock_guard lock(mutex_);
  return paused_;
}
bool TBoardSimulator::ManualMode() const {
  std::lock_guard lock(mutex_);
  return manual_;
}
int TBoardSimulator::OpenedDevice() const {
  std::lock_guard lock(mutex_);
  return openedDevice_;
}
int TBoardSimulator::InitCount() const {
  std::lock_guard lock(mutex_);
  return initCount_;
}
int TBoardSimulator::ExitCount() const {
  std::lock_guard lock(mutex_);
  return exitCount_;
}
int TBoardSimulator::KernelDetaches() const {
  std::lock_guard lock(mutex_);
  return detaches_;
}
int TBoardSimulator::KernelAttaches() const {
  std::lock_guard lock(mutex_);
  return attaches_;
}
uint8_t TBoardSimulator::OutActive() const {
  std::lock_guard lock(mutex_);
  return outActive_;
}
uint16_t TBoardSimulator::TickWord() const {
  std::lock_guard lock(mutex_);
  return tickWord_;
}
std::vector<TBoardSimulator::TMCode> TBoardSimulator::MCodes() const {
  std::lock_guard lock(mutex_);
  return mcodes_;
}
std::vector<TBoardSimulator::TAxisMove> TBoardSimulator::AxisMoves() const {
  std::lock_guard lock(mutex_);
  return axisMoves_;
}

// ---- The USB side ------------------------------------------------------------------------

bool TBoardSimulator::HandleOk(TUsbHandle* h) {
  // Only the address of handleToken_ counts as a handle, and only while open; any other call
  // counts as misuse.
  if (open_ && h == reinterpret_cast<TUsbHandle*>(&handleToken_)) return true;
  ++misuse_;
  return false;
}

int TBoardSimulator::Init() {
  std::lock_guard lock(mutex_);
  ++initCount_;
  return failInit_;
}

void TBoardSimulator::Exit() {
  std::lock_guard lock(mutex_);
  ++exitCount_;
}

int TBoardSimulator::GetDeviceList(std::vector<TUsbDevice*>& devices) {
  std::lock_guard lock(mutex_);
  devices.clear();
  if (failList_ != 0) return failList_;
  // Each device pointer handed out points at the entry holding its bus index, which GetDeviceIds
  // and Open read back.
  devTokens_.assign(bus_.size(), 0);
  for (size_t i = 0; i < bus_.size(); ++i) {
    const bool board = bus_[i].VendorId == kBoardVendorId && bus_[i].ProductId == kBoardProductId;
    // An unplugged board is left out of the list while other devices stay; the result is the
    // number listed.
    if (board && unplugged_) continue;
    devTokens_[i] = static_cast<int>(i);
    devices.push_back(reinterpret_cast<TUsbDevice*>(&devTokens_[i]));
  }
  return static_cast<int>(devices.size());
}

void TBoardSimulator::FreeDeviceList(std::vector<TUsbDevice*>& devices) { devices.clear(); }

int TBoardSimulator::GetDeviceIds(TUsbDevice* dev, uint16_t& vendorId, uint16_t& productId) {
  std::lock_guard lock(mutex_);
  // `dev` must be a pointer from the latest list.
  const int i = *reinterpret_cast<int*>(dev);
  vendorId = bus_[static_cast<size_t>(i)].VendorId;
  productId = bus_[static_cast<size_t>(i)].ProductId;
  return 0;
}

int TBoardSimulator::Open(TUsbDevice* dev, TUsbHandle*& handle) {
  std::lock_guard lock(mutex_);
  handle = nullptr;
  // Checked in this order: unplugged, then an injected failure, then busy, so a second Open
  // without Close gets kUsbErrorBusy.
  if (unplugged_) return kUsbErrorNoDevice;
  if (failOpen_ != 0) return failOpen_;
  if (open_) return kUsbErrorBusy;
  open_ = true;
  openedDevice_ = *reinterpret_cast<int*>(dev);
  handle = reinterpret_cast<TUsbHandle*>(&handleToken_);
  return 0;
}

void TBoardSimulator::Close(TUsbHandle* handle) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return;
  open_ = false;
  // Closing also drops the claim.
  claimed_ = false;
  openedDevice_ = -1;
}

int TBoardSimulator::KernelDriverActive(TUsbHandle* handle, int /*iface*/) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  return kernelDriverAnswer_;
}

int TBoardSimulator::DetachKernelDriver(TUsbHandle* handle, int /*iface*/) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  ++detaches_;
  return 0;
}

int TBoardSimulator::AttachKernelDriver(TUsbHandle* handle, int /*iface*/) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  ++attaches_;
  return 0;
}

int TBoardSimulator::SetConfiguration(TUsbHandle* handle, int config) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  if (config != kBoardConfiguration) Error("unexpected configuration");
  return 0;
}

int TBoardSimulator::ClaimInterface(TUsbHandle* handle, int iface) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  // A count of -1 fails every claim; a positive count counts down to 0, after which claims work.
  if (failClaim_ != 0 && failClaimTimes_ != 0) {
    if (failClaimTimes_ > 0) --failClaimTimes_;
    return failClaim_;
  }
  if (iface != kBoardInterface) Error("unexpected interface");
  claimed_ = true;
  return 0;
}

int TBoardSimulator::ReleaseInterface(TUsbHandle* handle, int /*iface*/) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  claimed_ = false;
  // The claim is dropped even when unplugged; only the result reports the missing device.
  return unplugged_ ? kUsbErrorNoDevice : 0;
}

int TBoardSimulator::GetStringDescriptorAscii(TUsbHandle* handle, uint8_t index, uint8_t* data, int length) {
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  if (failStrings_) return kUsbErrorPipe;
  // Index 1 reads the manufacturer and any other index the product. Text is cut to length - 1 and
  // terminated: length 5 and "Simulated" give "Simu" and return 4.
  const std::string& s = index == 1 ? manufacturer_ : product_;
  const int n = std::min<int>(static_cast<int>(s.size()), length - 1);
  std::copy_n(s.begin(), n, data);
  data[n] = 0;
  return n;
}

int TBoardSimulator::ControlTransfer(TUsbHandle* handle, uint8_t requestType, uint8_t request, uint16_t value,
                                     uint16_t index, uint8_t* data, uint16_t length, unsigned int timeoutMs) {
  // Hooks are copied under the lock but called outside it, so a blocking hook holds only its own
  // transfer. They run even if the handle is bad or the transfer is refused.
  if (requestType == kOutRequestType && length == kBlockSize) {
    std::function<void(const uint8_t*)> hook;
    {
      std::lock_guard lock(mutex_);
      hook = outHook_;
    }
    if (hook) hook(data);
  }
  if (requestType == kInRequestType) {
    std::function<void()> hook;
    {
      std::lock_guard lock(mutex_);
      hook = inHook_;
    }
    if (hook) hook();
  }
  std::lock_guard lock(mutex_);
  if (!HandleOk(handle)) return kUsbErrorNoDevice;
  // An unclaimed transfer still goes ahead after the error is recorded.
  if (!claimed_) Error("transfer on an interface that is not claimed");
  if (unplugged_) return kUsbErrorNoDevice;
  const bool out = requestType == kOutRequestType;
  // With TDirection::In, any transfer that is not an OUT request is refused.
  const bool refuseThis = refuseDir_ == TDirection::Both || (refuseDir_ == TDirection::Out) == out;
  if (refuseCount_ != 0 && refuseThis) {
    // A count of -1 never reaches 0 and refuses every transfer.
    if (refuseCount_ > 0) --refuseCount_;
    return refuseCode_;
  }
  // A transfer without a time-out is recorded as an error and still goes ahead.
  if (timeoutMs == 0) Error("transfer without a time-out");
  if (requestType == kOutRequestType && request == kOutRequest && value == 0 && index == 0 &&
      length == kBlockSize) {
    TFromHost b;
    std::copy_n(data, kBlockSize, b.Bytes.begin());
    Receive(b);
    return kBlockSize;
  }
  if (requestType == kInRequestType && request == kInRequest && value == 0 && index == 0 &&
      length == kStatusSize) {
    // The same loop condition as Advance; the ticks run before the status block is built, so the
    // read shows the time that passed. The default of 254 ticks is one packet.
    for (int64_t i = 0; i < ticksPerRead_ && !stalled_ && (move_.Remaining > 0 || (!paused_ && BusyNow())); ++i) Tick();
    const TStatusBlock s = BuildStatus();
    std::copy(s.Bytes.begin(), s.Bytes.end(), data);
    return kStatusSize;
  }
  Error("unexpected control transfer");
  return kUsbErrorPipe;
}

// ---- Test scaffolding -------------------------------------------------------------------

TSimulatedBoardScope::TSimulatedBoardScope() {
  // Core globals and the sleep total are reset before the sleep function and this board are
  // installed.
  ResetCoreGlobals();
  ResetSleptMs();
  SetSleepFunction(VirtualSleep);
  SetUsbApi(&board_);
}

TSimulatedBoardScope::~TSimulatedBoardScope() {
  // The link is closed while the simulator is still installed, so the close calls reach this board
  // before it is removed.
  USBClose();
  SetUsbApi(nullptr);
  SetSleepFunction(nullptr);
  ResetCoreGlobals();
}

void UseTestMachineSettings() {
  // Idle levels are the complements of the active levels, except that InIdle also clears bit 3.
  // InActive has bit 3 clear too, so input bit 3 reads 0 whether triggered or not.
  Ust.OutActive = 0x2D;
  Ust.OutIdle = static_cast<uint8_t>(~Ust.OutActive);
  Ust.RelayActive = 0x05;
  Ust.RelayIdle = static_cast<uint8_t>(~Ust.RelayActive);
  Ust.InActive = 0x93;
  Ust.InIdle = static_cast<uint8_t>(~Ust.InActive & ~0x08);
  Ust.MinStepPeriod = TPositionI{100, 300, 1000};
  Ust.RampTicks = TPositionI{1500, 1600, 1700};
  Ust.StepsPerMm = TPosition{800, 800, 800};
  Ust.Backlash = TPosition{0, 0, 0};
  Ust.Rpm = TLimits{2000, 6000};
  Ust.Pwm = TLimits{100, 255};
  // (255 - 100) / (6000 - 2000) = 155 / 4000 = 0.03875 PWM per rpm.
  Ust.PwmSlope = (255.0 - 100.0) / (6000.0 - 2000.0);
  Ust.SpinUpTime = TLimits{2, 6};
  TickUs = 32;
  // 64 is also the tick word the simulator assumes before any settings command arrives.
  TickWord = 64;
}

// Never blocks; the time only adds up in g_sleptMs.
void VirtualSleep(int32_t ms) { g_sleptMs += ms; }

void YieldSleep(int32_t ms) {
  g_sleptMs += ms;
  // Sleeps 20 microseconds of real time whatever `ms` is.
  std::this_thread::sleep_for(std::chrono::microseconds(20));
}

int64_t SleptMs() { return g_sleptMs; }
void ResetSleptMs() { g_sleptMs = 0; }

std::vector<uint8_t> Hex(const std::string& text) {
  std::vector<uint8_t> out;
  // Reads two characters every three positions without checking the separator, and ignores a
  // trailing single character: "01 03 84" reads at 0, 3 and 6, giving 0x01 0x03 0x84. std::stoi
  // throws on text that is not hex.
  for (size_t i = 0; i + 1 < text.size(); i += 3) {
    out.push_back(static_cast<uint8_t>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return out;
}

}  // namespace cnc::testing
