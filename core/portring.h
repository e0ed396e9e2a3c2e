// The PC's side of the port-byte stream: the image of the output port and
// its setters (with backlash steps on a reversal), PutPort which appends one
// byte per 32-us tick to the packet being filled, the 16-slot packet ring,
// and the worker thread that hands one packet at a time to the board.
//
// Motion packet (one ring slot as sent): byte 0 = 0x00, byte 1 = 0x00,
// bytes 2..255 = 254 port bytes in time order (8.128 ms of motion).
//
// Without a board (not Connected) the ring is not used: PutPort counts the
// steps, paces itself and moves PosSteps instead (demonstration mode).
//
// Threads. Producer side (PortByte, SlotPos, the setters, PutPort, RingFlush,
// RingClear): GUI thread only. The worker thread takes, sends and releases
// the slot at ReadIdx. Ring's two indices are read and written only under
// the ring lock (TRingGuard), which nobody holds across a USB transfer; a
// slot is filled completely before the commit that makes it visible, and
// released only after it was sent, unless a clear came in between. Lock
// order: link, then ring.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "cncglobals.h"
#include "commonfuncs.h"
#include "usblink.h"

namespace cnc {

inline constexpr uint16_t kFirstPortByte = 2;  // a slot's port bytes start here
inline constexpr int32_t kPortBytesPerPacket = kBlockSize - kFirstPortByte;
inline constexpr uint8_t kDirectionBits = 0x38;  // bits 3..5: direction X, Y, Z
inline constexpr uint8_t kStepBits = 0x07;       // bits 0..2: step X, Y, Z

// The port-byte stream and the packet ring.
// Contract: as in the threads paragraph above. The producer members are the
// GUI thread's alone; Ring and Clears are read and written only under the
// ring lock; a slot of RingSlots belongs to the GUI thread until its commit
// and to the worker thread from then until its release. Reset only while
// no worker thread runs.
struct TRingState {
  // Bits 0..2 step X, Y, Z; bits 3..5 direction X, Y, Z. GUI thread.
  uint8_t PortByte = 0;
  // Under the ring lock.
  TRing Ring;
  std::array<TFromHost, kRingSlots> RingSlots{};
  // Next write position in RingSlots[WriteIdx], 2..256; 256 means full. GUI thread.
  uint16_t SlotPos = kFirstPortByte;
  // Step position counted from the port bytes kept for the machine,
  // backlash steps included. GUI thread.
  TPositionI CountedSteps;
  // Demonstration mode's pacing counter. GUI thread.
  int32_t DemoTick = 0;
  // RingClear calls. Written under the ring lock by the GUI thread; the
  // worker reads it under the ring lock, the GUI thread at will.
  uint32_t Clears = 0;
  void Reset() { *this = {}; }
};
extern TRingState RingState;
inline uint8_t& PortByte = RingState.PortByte;
inline TRing& Ring = RingState.Ring;
inline std::array<TFromHost, kRingSlots>& RingSlots = RingState.RingSlots;
inline uint16_t& SlotPos = RingState.SlotPos;
inline TPositionI& CountedSteps = RingState.CountedSteps;
inline int32_t& DemoTick = RingState.DemoTick;

// Holds the ring lock: Ring's indices may be read or written meanwhile.
class TRingGuard {
 public:
  TRingGuard();
  ~TRingGuard();
  TRingGuard(const TRingGuard&) = delete;
  TRingGuard& operator=(const TRingGuard&) = delete;

 private:
  std::unique_lock<std::mutex> lock_;
};

// Nothing committed waits to be sent. Either thread.
bool RingIsEmpty();
// Committed packets waiting to be sent, 0..15. Either thread.
int32_t RingWaiting();

// ---- Port byte setters (GUI thread; read Ust) -------------------------------

void PortIdle();
void StepsIdle();
void StepActive(int axis);
// Directions from the signs of v[1..3]; a zero keeps the line. A changed
// direction line emits that axis's backlash steps before returning.
void SetDirections(const f3g& v);
void SetDirX(double value);
void SetDirY(double value);
void SetDirZ(double value);
void BacklashX();
void BacklashY();
void BacklashZ();

// ---- Stream (GUI thread) --------------------------------------------------------

// Appends one port byte. Connected: into the slot being filled, committing a
// full slot first and waiting (processing messages) while the ring is full.
// Demonstration mode: waits while HoldFlag is set, marks the board busy,
// moves PosSteps and yields 1 ms every 33 bytes. A byte is dropped when
// StopFlag ends a wait; only kept bytes are counted in CountedSteps.
void PutPort(uint8_t b);
// Closes the slot being filled: pads it with the idle step byte and commits
// it. The direction lines stay as they are, so the next move in the same
// direction emits no backlash. Demonstration mode: clears the busy bit.
void RingFlush();
// Sets StopFlag, drops every queued packet (none of them is sent after this
// returns) and starts the next motion at position 2 of slot 0; sleeps 10 ms.
void RingClear();
// Counts RingClear calls, so that a producer learns of a clear that happened
// inside one of its waits even when the caller lowered StopFlag again.
// GUI thread.
uint32_t RingClearCount();

// ---- Worker thread ------------------------------------------------------------------

enum class TWorkerPass {
  NoStatus,  // the status read failed or no board is open
  Idle,      // nothing committed, or HoldFlag set
  NotReady,  // the board cannot take a packet now
  Sent,      // one packet went out and its slot is free
  Failed,    // the board did not take the packet: it stays first in line
};

// One pass of the worker without its sleeps: read the status and, when the
// board can take one, no hold is set and no command of the GUI thread waits
// for the board, send the packet at ReadIdx and release its slot once the
// board took it (a packet it took part of is released too, and the link
// marked as faulted: sending it again could double its steps). Worker thread (tests may call it in place of the thread).
TWorkerPass WorkerPass();

// The USB worker: every 2 ms one WorkerPass, until terminated.
class TMyThread {
 public:
  // Suspended: nothing runs until Start.
  explicit TMyThread(bool createSuspended);
  ~TMyThread();  // terminates and waits
  TMyThread(const TMyThread&) = delete;
  TMyThread& operator=(const TMyThread&) = delete;

  void Start();
  void Terminate();
  bool Terminated() const { return flags_->Terminated; }
  void WaitFor();
  // Waits at most waitMs for the thread to end; a thread still inside a
  // transfer then is let go, to end when the transfer does (its state is
  // its own, not this object's). True when it ended.
  bool WaitFor(int32_t waitMs);

 private:
  struct TFlags {
    std::atomic<bool> Terminated{false};
    std::atomic<bool> Ended{false};
  };
  static void Execute(const std::shared_ptr<TFlags>& flags);
  std::shared_ptr<TFlags> flags_ = std::make_shared<TFlags>();
  std::thread thread_;
};

}  // namespace cnc
