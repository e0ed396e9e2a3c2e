// A simulated controller board behind the USB seam, for tests.
//
// It stands in for libusb (install it with SetUsbApi) and for the board at
// the other end: a bus with the board (and any other devices), open, claim
// and the kernel-driver dance, and the board's side of the two control
// transfers. It executes every command code the PC sends, keeps a status
// block (ready and busy bits, input byte, the three step counters, the
// RS-485 reply), and replays each motion packet tick by tick, counting steps
// per axis from the step and direction levels of each port byte, as the
// settings command defined them. A step taken in the tick its direction
// line changed, or in the tick right after another step of its axis, is a
// protocol error (a driver would miscount it).
//
// Time: the board moves only when ticks pass. Each status read lets
// TicksPerStatusRead ticks pass (254 by default, one packet), and tests may
// call Advance. Faults can be injected: unplugging, a stalled board, refused
// transfers, failing init, open or claim.
//
// Thread-safe: the PC's two threads and the test may call it at once.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "board.h"
#include "usblink.h"

namespace cnc::testing {

// libusb's codes, so tests need not include libusb.h.
inline constexpr int kUsbErrorIo = -1;
inline constexpr int kUsbErrorAccess = -3;
inline constexpr int kUsbErrorNoDevice = -4;
inline constexpr int kUsbErrorBusy = -6;
inline constexpr int kUsbErrorTimeout = -7;
inline constexpr int kUsbErrorPipe = -9;
inline constexpr int kUsbErrorOther = -99;

// One block the board received, in order of arrival.
struct TReceivedBlock {
  TFromHost Block;
};

class TBoardSimulator final : public TUsbApi {
 public:
  struct TBusDevice {
    uint16_t VendorId = kBoardVendorId;
    uint16_t ProductId = kBoardProductId;
  };

  // A bus with one board on it.
  TBoardSimulator();

  // ---- Bus and device set-up ------------------------------------------------
  void SetBus(std::vector<TBusDevice> devices);
  void SetStrings(std::string manufacturer, std::string product);
  void FailStrings(bool fail);
  void SetKernelDriverActive(int answer);
  void FailInit(int code);        // 0: init works
  void FailDeviceList(int code);  // 0: the list works
  void FailOpen(int code);
  // Claims fail with `code`, `times` times (-1: always).
  void FailClaim(int code, int times = -1);

  // ---- Faults while open -----------------------------------------------------
  // The board leaves the bus: every transfer fails with NO_DEVICE.
  void Disconnect();
  // The board stops: it keeps answering its status, busy and unable to take
  // a packet, and runs no tick.
  void SetStalled(bool stalled);
  // The next `count` transfers of the given direction fail with `code` and
  // do nothing; a count of -1 refuses every one from now on, 0 ends it.
  enum class TDirection { Both, Out, In };
  void RefuseTransfers(int count, int code = kUsbErrorIo, TDirection direction = TDirection::Both);

  // ---- Board behaviour ---------------------------------------------------------
  void SetTicksPerStatusRead(int32_t ticks);
  // Lets `ticks` port-byte times pass.
  void Advance(int64_t ticks);
  // Runs ticks until nothing is queued and no axis move runs (bounded).
  void RunUntilIdle();
  // Packets the board buffers besides the one it replays.
  void SetPacketCapacity(int32_t packets);
  // Input bit 0..7 reads as triggered (its active level) while set.
  void SetInputTriggered(int bit, bool triggered);
  // The probe (input bit 2) triggers while the Z counter is at or below z.
  void SetProbeAtZ(int32_t zSteps);
  void ClearProbe();
  // An end switch input bit triggers while the axis counter is beyond the
  // limit (above for a positive limit side, below for a negative one).
  void SetEndSwitch(int bit, int axis, int32_t limitSteps, bool positiveSide);
  // What the drive answers to each RS-485 frame (none by default).
  void SetRs485Responder(std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> responder);
  // Puts a length byte into the status block as a faulty board might.
  void ForceReplyLength(uint8_t length);
  // Called with each OUT block as its transfer begins, outside the board's
  // lock and before the board takes it: a test may hold the transfer there
  // (a hanging transfer) while other threads go on.
  void SetOutTransferHook(std::function<void(const uint8_t* block)> hook);
  // The same for each status read (IN transfer).
  void SetInTransferHook(std::function<void()> hook);
  // Codes of every block received, motion packets (0x00) included, in order.
  std::vector<uint8_t> ReceivedCodes() const;
  // Records every replayed port byte (off by default: long programs).
  void RecordPortBytes(bool on);

  // ---- Inspection --------------------------------------------------------------
  TPositionI Counters() const;
  TStatusBlock Status() const;  // as the next read would return it
  std::vector<TReceivedBlock> Commands() const;  // every block except motion packets
  std::vector<uint8_t> CommandCodes() const;
  int64_t MotionPackets() const;
  int64_t TicksReplayed() const;
  std::vector<uint8_t> ReplayedBytes() const;
  std::vector<std::vector<uint8_t>> Rs485Frames() const;
  std::vector<std::string> ProtocolErrors() const;
  int HandleMisuse() const;  // calls with a handle that is not open
  bool IsOpen() const;
  bool Claimed() const;
  bool Paused() const;
  bool ManualMode() const;
  int OpenedDevice() const;  // bus index, -1 when none
  int InitCount() const;
  int ExitCount() const;
  int KernelDetaches() const;
  int KernelAttaches() const;
  uint8_t OutActive() const;
  uint16_t TickWord() const;
  struct TMCode {
    uint8_t M = 0, Pwm = 0;
    uint16_t SpinUpS = 0;
  };
  std::vector<TMCode> MCodes() const;
  struct TAxisMove {
    int Axis = 0;
    int Dir = 0;
    uint16_t Steps = 0, Period = 0, Ramp = 0;
    uint8_t Ratio = 0;
  };
  std::vector<TAxisMove> AxisMoves() const;

  // ---- TUsbApi -----------------------------------------------------------------
  int Init() override;
  void Exit() override;
  int GetDeviceList(std::vector<TUsbDevice*>& devices) override;
  void FreeDeviceList(std::vector<TUsbDevice*>& devices) override;
  int GetDeviceIds(TUsbDevice* dev, uint16_t& vendorId, uint16_t& productId) override;
  int Open(TUsbDevice* dev, TUsbHandle*& handle) override;
  void Close(TUsbHandle* handle) override;
  int KernelDriverActive(TUsbHandle* handle, int iface) override;
  int DetachKernelDriver(TUsbHandle* handle, int iface) override;
  int AttachKernelDriver(TUsbHandle* handle, int iface) override;
  int SetConfiguration(TUsbHandle* handle, int config) override;
  int ClaimInterface(TUsbHandle* handle, int iface) override;
  int ReleaseInterface(TUsbHandle* handle, int iface) override;
  int GetStringDescriptorAscii(TUsbHandle* handle, uint8_t index, uint8_t* data, int length) override;
  int ControlTransfer(TUsbHandle* handle, uint8_t requestType, uint8_t request, uint16_t value, uint16_t index,
                      uint8_t* data, uint16_t length, unsigned int timeoutMs) override;

 private:
  using TPacket = std::array<uint8_t, kBlockSize - 2>;
  struct TTrigger {
    int Bit = 0, Axis = 0;
    int32_t Limit = 0;
    bool Above = false;
  };

  bool HandleOk(TUsbHandle* h);  // under mutex_
  void Receive(const TFromHost& b);
  void Tick();
  void StepAxis(int axis, int dir);
  void StopMotion();
  TStatusBlock BuildStatus() const;
  uint8_t InputByte() const;
  bool BusyNow() const;
  void Error(std::string what);

  mutable std::mutex mutex_;
  // bus
  std::vector<TBusDevice> bus_;
  std::vector<int> devTokens_;  // what the device pointers point at
  bool unplugged_ = false;
  std::string manufacturer_ = "Simulated";
  std::string product_ = "CNC board";
  bool failStrings_ = false;
  int kernelDriverAnswer_ = 0;
  int failInit_ = 0, failList_ = 0, failOpen_ = 0, failClaim_ = 0, failClaimTimes_ = 0;
  int initCount_ = 0, exitCount_ = 0, detaches_ = 0, attaches_ = 0;
  int openedDevice_ = -1;
  bool open_ = false, claimed_ = false;
  int handleToken_ = 0;
  int misuse_ = 0;
  int refuseCount_ = 0, refuseCode_ = kUsbErrorIo;
  TDirection refuseDir_ = TDirection::Both;
  // board
  bool stalled_ = false;
  bool paused_ = false;
  bool manual_ = false;
  int32_t ticksPerRead_ = kBlockSize - 2;
  int32_t capacity_ = 2;
  uint16_t tickWord_ = 0;
  uint8_t outActive_ = 0x3F, outIdle_ = 0xC0, inActive_ = 0, inIdle_ = 0;
  std::array<uint16_t, 3> minStepPeriod_{};
  std::array<int32_t, 3> counters_{};
  std::deque<TPacket> queue_;
  TPacket current_{};
  size_t currentPos_ = kBlockSize - 2;  // nothing replaying
  uint8_t lastPort_ = 0;  // the port's lines since the last replayed byte
  bool havePort_ = false;
  struct TMove {
    int Axis = 0, Dir = 0;
    uint32_t Remaining = 0;
    int64_t TicksPerStep = 1, TickAcc = 0;
  } move_;
  uint8_t forcedInputs_ = 0;  // bits forced to their active level
  std::vector<TTrigger> triggers_;
  bool probeSet_ = false;
  int32_t probeZ_ = 0;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> responder_;
  std::vector<uint8_t> reply_;
  int forcedReplyLen_ = -1;
  bool recordBytes_ = false;
  std::vector<uint8_t> replayed_;
  int64_t ticks_ = 0, packets_ = 0;
  std::vector<TReceivedBlock> commands_;
  std::vector<uint8_t> receivedCodes_;
  std::function<void(const uint8_t*)> outHook_;
  std::function<void()> inHook_;
  std::vector<std::vector<uint8_t>> frames_;
  std::vector<TMCode> mcodes_;
  std::vector<TAxisMove> axisMoves_;
  std::vector<std::string> errors_;
};

// Installs a simulator as the USB API for one test and puts the link, the
// ring and the status back to their start when the test ends.
class TSimulatedBoardScope {
 public:
  TSimulatedBoardScope();
  ~TSimulatedBoardScope();
  TBoardSimulator& Board() { return board_; }

 private:
  TBoardSimulator board_;
};

// A machine for tests: mixed signal polarities (OutActive 0x2D: step X and Z
// and direction X and Z active high, step Y and direction Y active low),
// different minimum step periods per axis (100, 300, 1000), 800 steps/mm,
// spindle 2000..6000 rpm at PWM 100..255 with 2..6 s spin-up, no backlash.
void UseTestMachineSettings();

// Sleeps for tests: VirtualSleep only adds to SleptMs(); YieldSleep also
// gives up the processor briefly, for tests with a running worker thread.
void VirtualSleep(int32_t ms);
void YieldSleep(int32_t ms);
int64_t SleptMs();
void ResetSleptMs();

// Bytes written as hexadecimal pairs separated by single blanks ("01 03 84"),
// the way golden blocks and frames are written in tests.
std::vector<uint8_t> Hex(const std::string& text);

}  // namespace cnc::testing
