// The board protocol above the raw transfers: the 64-byte status block and
// one sender per command, with the flag changes and pauses each command
// carries. Every sender starts from a zeroed block, writes its fields and
// sends the whole 256 bytes through SendBlock; in demonstration mode (not
// Connected) the transfer is skipped but the flags and pauses still happen.
//
// Threads: senders, WaitIdle and SendMCode run on the GUI thread; none of
// them waits for a hung transfer of the worker (SendBlock queues behind it).
// ReadStatus runs on both threads. StatusBlock is shared and always copied
// whole.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>

#include "cncglobals.h"
#include "usblink.h"

namespace cnc {

// ---- Timing seam ------------------------------------------------------------

// Every protocol pause and poll interval of the board layer, the ring and the
// worker goes through SleepMs, so that tests can run them without waiting.
using TSleepFn = void (*)(int32_t ms);
// nullptr restores the real sleep. Set it only while no worker thread runs.
void SetSleepFunction(TSleepFn fn);
void SleepMs(int32_t ms);

// ---- Command codes ------------------------------------------------------------

inline constexpr uint8_t kCmdMotion = 0x00;
inline constexpr uint8_t kCmdPause = 0x02;
inline constexpr uint8_t kCmdContinue = 0x03;
inline constexpr uint8_t kCmdMCode = 0x05;
inline constexpr uint8_t kCmdNudge = 0x06;
inline constexpr uint8_t kCmdSettings = 0x08;
inline constexpr uint8_t kCmdJogStop = 0x09;
inline constexpr uint8_t kCmdSetPosition = 0x0A;
inline constexpr uint8_t kCmdAxisMove = 0x0B;
inline constexpr uint8_t kCmdKeyJogStop = 0x0C;
inline constexpr uint8_t kCmdEnterManual = 0x0F;
inline constexpr uint8_t kCmdLeaveManual = 0x10;
inline constexpr uint8_t kCmdReset = 0x12;
inline constexpr uint8_t kCmdRs485Frame = 0x13;
inline constexpr uint8_t kCmdRs485ReplyDone = 0x14;
inline constexpr uint8_t kCmdSingleStep = 0x15;
inline constexpr uint8_t kCmdProbeTick = 0x16;

// ---- Status block -------------------------------------------------------------

inline constexpr int kStatusReadyBit = 0;  // byte 0: the board can take a motion packet
inline constexpr int kStatusBusyBit = 1;   // byte 0: a move or command is running
inline constexpr size_t kStatusInputs = 3;
inline constexpr size_t kStatusReplyLen = 20;
inline constexpr size_t kStatusReplyAt = 23;
// The reply ends with the block: at most 41 bytes, whatever byte 20 claims.
inline constexpr int32_t kMaxRs485Reply = static_cast<int32_t>(kStatusSize - kStatusReplyAt);

// The 64 bytes the board answers with.
struct TStatusBlock {
  std::array<uint8_t, kStatusSize> Bytes{};

  uint8_t Flags() const { return Bytes[0]; }
  bool CanTakePacket() const { return (Bytes[0] >> kStatusReadyBit) & 1u; }
  bool Busy() const { return (Bytes[0] >> kStatusBusyBit) & 1u; }
  uint8_t Inputs() const { return Bytes[kStatusInputs]; }
  // The board's step counter of axis 1..3 (X, Y, Z).
  int32_t StepCounter(int axis) const;
  // Byte 20 as the board sent it.
  uint8_t RawReplyLen() const { return Bytes[kStatusReplyLen]; }
  // The RS-485 reply, cut at the end of the block.
  std::span<const uint8_t> Rs485Reply() const;
};

// StatusBlock: the last status block, shared by the GUI thread and the worker.
// Load() returns a whole copy; the writers replace or patch it under a lock.
class TSharedStatus {
 public:
  TStatusBlock Load() const;
  void Store(const TStatusBlock& s);
  // Demonstration mode's busy bit (PutPort, RingFlush).
  void SetBusy(bool busy);
  // The settings apply puts the idle input byte here.
  void SetInputs(uint8_t inputs);
  void Reset();

 private:
  mutable std::mutex mutex_;
  TStatusBlock block_;
};
extern TSharedStatus StatusBlock;

// ---- Status -------------------------------------------------------------------

// USBRead; on a positive result all 64 bytes go to StatusBlock. Returns the
// transfer result (-1 when not connected; kLinkBusy, without a transfer,
// when the other thread's transfer holds the link beyond kLinkWaitMs).
// Either thread.
int32_t ReadStatus();
// ReadStatus, then byte 20 of StatusBlock cut to the 41 bytes the block can
// hold; a negative ReadStatus result is returned as it is.
int32_t Rs485ReplyCount();
// Sleeps 10 ms, then, while connected and the board reports busy, processes
// messages and sleeps 10 ms. Ends at once when StopFlag is set. Reads the
// status itself, so the answer always comes from after the blocks sent
// before the call. GUI thread.
void WaitIdle();
// Whether the board is busy now, from a status read of its own: a command
// sent before the call shows. A failed read counts as busy (nothing is known
// to stand); false without a board. GUI thread.
bool BoardBusyNow();

// ---- Senders (GUI thread) ----------------------------------------------------

void SendPause();
void SendContinue();
void SendJogStop();
void SendStop();
void SendReset();
void SendEnterManual();
void SendLeaveManual();
void SendProbeTick();
void Rs485ReplyDone();
int32_t SendSettings();
// axis 1..3; dir > 0 is the positive direction.
void SendNudge(int axis, int32_t dir);
void SendSingleStep(int axis, int32_t dir);
bool SendSetPosition(const TPositionI& p);
// One relative move of one axis, run by the board. A step count beyond the
// 16-bit field goes out in parts, each sent when the board has finished the
// previous one; a stop during that wait drops the remaining parts.
void SendAxisMove(int axis, int32_t steps, int32_t period, int32_t ramp);
void StopKeyJog();
// Spindle or coolant switch; waits for an empty ring first and for the
// spin-up afterwards. Every wait processes messages and ends on StopFlag.
int32_t SendMCode(TGCommand block);
// Command 0x13 with the first n bytes of frame (n cut to the frame and to 254).
void SendRs485Frame(std::span<const uint8_t> frame, int32_t n);

// ---- Pieces of the commands, for their callers and tests -------------------------

// Port byte of a single step: every line idle except the axis's step line and,
// for dir > 0, its direction line.
uint8_t SingleStepPortByte(int axis, int32_t dir);
// The speed ratio byte of an axis move: MinStepPeriod[axis] x 100 div period,
// 0 for a period of 0, at most 255.
uint8_t AxisMoveRatio(int axis, int32_t period);
// The PWM level for a spindle speed (rpm), with the board's level correction.
uint8_t SpindlePwmLevel(int32_t speedRpm);
// The spin-up time in seconds for a spindle speed; the speed is clamped to
// the spindle's range first.
uint16_t SpinUpSeconds(int32_t speedRpm);
// S clamped to the spindle's speed range (unchanged when the range is empty).
int32_t ClampSpindleSpeed(int32_t speedRpm);

}  // namespace cnc
